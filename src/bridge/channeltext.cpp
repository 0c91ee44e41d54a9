#include "bridge/channeltext.h"

#include <QtCore/QByteArray>

#include <cstring>

namespace Kavri {

NestingTooDeep::NestingTooDeep()
    : std::runtime_error("nesting deeper than " + std::to_string(MaxNestingDepth) + " levels")
{
}

namespace {

// The library's own DOM builder with a depth guard in front; parsing stays
// exactly json::parse (strict, no comments, later duplicate keys win).
class DepthLimitedBuilder
{
public:
    explicit DepthLimitedBuilder(json &result) : dom(result, true) {}

    bool null() { return dom.null(); }
    bool boolean(bool v) { return dom.boolean(v); }
    bool number_integer(json::number_integer_t v) { return dom.number_integer(v); }
    bool number_unsigned(json::number_unsigned_t v) { return dom.number_unsigned(v); }
    bool number_float(json::number_float_t v, const json::string_t &s) { return dom.number_float(v, s); }
    bool string(json::string_t &v) { return dom.string(v); }
    bool binary(json::binary_t &v) { return dom.binary(v); }
    bool key(json::string_t &v) { return dom.key(v); }
    bool start_object(std::size_t n)
    {
        enter();
        return dom.start_object(n);
    }
    bool end_object()
    {
        --depth;
        return dom.end_object();
    }
    bool start_array(std::size_t n)
    {
        enter();
        return dom.start_array(n);
    }
    bool end_array()
    {
        --depth;
        return dom.end_array();
    }
    template<class Exception>
    bool parse_error(std::size_t position, const std::string &token, const Exception &ex)
    {
        return dom.parse_error(position, token, ex);
    }

private:
    void enter()
    {
        if (++depth > MaxNestingDepth)
            throw NestingTooDeep();
    }

    nlohmann::detail::json_sax_dom_parser<json> dom;
    int depth = 0;
};

} // namespace

json readChannelText(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    const char *begin = utf8.constData();
    const char *end = begin + std::strlen(begin);
    json result;
    DepthLimitedBuilder builder(result);
    json::sax_parse(begin, end, &builder, nlohmann::detail::input_format_t::json, true, false);
    return result;
}

std::string dumpChannelJson(const json &value)
{
    return value.dump(-1, ' ', false, json::error_handler_t::strict);
}

QString writeChannelText(const json &value)
{
    const std::string text = dumpChannelJson(value);
    return QString::fromUtf8(text.data(), int(text.size()));
}

} // namespace Kavri
