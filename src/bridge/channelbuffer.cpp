// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "bridge/channelbuffer.h"

#include <QtCore/QBasicTimer>
#include <QtCore/QCoreApplication>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QThread>
#include <QtCore/QTimerEvent>

namespace Kavri {

// Lives in the GUI thread as a child of the application, so it goes with it.
class KeptChannelBuffer : public QObject
{
public:
    explicit KeptChannelBuffer(QObject *parent) : QObject(parent) {}

    // Ends the lease taken by ChannelBuffer's constructor.
    void handBack()
    {
        leased = false;
        usedSinceTick = true;
        // A running timer is left alone: use is recorded in the flag, which the next tick reads.
        if (bytes.size() > ChannelBuffer::KeptBytes && !idle.isActive())
            idle.start(ChannelBuffer::IdleMs, this);
    }

    std::string bytes;
    bool leased = false;

protected:
    void timerEvent(QTimerEvent *event) override
    {
        if (event->timerId() != idle.timerId()) {
            QObject::timerEvent(event);
            return;
        }
        // The first tick after a use only clears the flag; the next quiet one frees. Last used 0.3
        // s after the timer started, the buffer goes at 2 s, after 1.7 s idle.
        if (usedSinceTick || leased) {
            usedSinceTick = false;
            return;
        }
        idle.stop();
        // Swapping with a temporary releases the capacity, which clear() may keep.
        std::string().swap(bytes);
    }

private:
    QBasicTimer idle;
    bool usedSinceTick = false;
};

namespace {

KeptChannelBuffer *keptBuffer(bool create)
{
    // Becomes null when the application deletes its child, so a later application gets a new
    // buffer.
    static QPointer<KeptChannelBuffer> kept;
    QCoreApplication *app = QCoreApplication::instance();
    // Turning other threads away before kept is read is what lets the buffer do without a lock.
    if (!app || QThread::currentThread() != app->thread())
        return nullptr;
    if (!kept && create)
        kept = new KeptChannelBuffer(app);
    return kept.data();
}

} // namespace

ChannelBuffer::ChannelBuffer()
{
    KeptChannelBuffer *buffer = keptBuffer(true);
    // When the buffer is already leased, target stays on own and the destructor hands nothing
    // back.
    if (buffer && !buffer->leased) {
        buffer->leased = true;
        kept = buffer;
        target = &buffer->bytes;
    }
}

ChannelBuffer::~ChannelBuffer()
{
    if (kept)
        kept->handBack();
}

std::string ChannelBuffer::take(std::size_t length)
{
    std::string taken;
    taken.swap(*target);
    // The string still has its full working size; this cuts it to the bytes written.
    taken.resize(length);
    return taken;
}

std::size_t ChannelBuffer::keptBytes()
{
    const KeptChannelBuffer *buffer = keptBuffer(false);
    return buffer ? buffer->bytes.capacity() : 0;
}

} // namespace Kavri
