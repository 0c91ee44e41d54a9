// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// The TypeScript declarations written from command modules: how each C++
// type is declared where tsc alone would not tell a fault (which of null
// and undefined, optional tuple elements), which modules are declared, and
// the --kavri-write-types switch that the build runs.
#include <kavri/commandmodule.h>

#include "kavritest.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <functional>
#include <memory>
#include <regex>

namespace One {
// Shares its unqualified name with Two::Point but has other fields. Either one alone is declared
// as commands.Point; both together are a conflict.
struct Point
{
    int x = 0;
};
KAVRI_STRUCT(Point, x)
} // namespace One

namespace Two {
struct Point
{
    double x = 0;
    double y = 0;
};
KAVRI_STRUCT(Point, x, y)
} // namespace Two

namespace {

using Register = std::function<void(CommandModule &)>;

// The lines "args: ..." and "result: ..." of the one command there is.
QString commandLines(const std::string &declarations)
{
    // The greedy match runs to the last semicolon before the line end, so the semicolons inside {
    // a: number; b?: string; } stay in the captured text. Being static, the pattern is compiled
    // once for all rows.
    static const std::regex line(R"( +((args|result): [^\n]*);\n)");
    QStringList found;
    // Group 1 is the line without its indent and final semicolon, which is the form the expected
    // texts have.
    for (auto it = std::sregex_iterator(declarations.begin(), declarations.end(), line); it != std::sregex_iterator();
         ++it)
        found << QString::fromStdString((*it)[1]);
    return found.join(QLatin1Char('\n'));
}

// Gives an empty array when the file cannot be opened, so a missing file and an empty one look
// alike to the caller.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Lets QtTest store the std::function of the add column.
Q_DECLARE_METATYPE(Register)

class TestTypeDeclarations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void typesAsTheyAreDeclared_data();
    void typesAsTheyAreDeclared();
    void pushesAsTheyAreDeclared_data();
    void pushesAsTheyAreDeclared();
    void whichModulesAreDeclared();
    void conflictingNamesAreRefused();
    void writeTypesSwitch();
};

void TestTypeDeclarations::typesAsTheyAreDeclared_data()
{
    // Each row registers one command, c, so commandLines() finds one args line and one result
    // line. The functions are never called; only their types matter.
    QTest::addColumn<Register>("add");
    QTest::addColumn<QString>("lines");

    QTest::newRow("optional last: left out by name and in order")
        << Register([](CommandModule &m) { m.command("c", {"a", "b"}, [](int, std::optional<std::string>) {}); })
        << "args: { a: number; b?: string; } | [a: number, b?: string]\nresult: void";
    // TypeScript allows no optional tuple element before a required one. In order, the caller must
    // therefore fill the first place with null or undefined, while by name it can still be left
    // out.
    QTest::newRow("optional before a required one: null in order")
        << Register([](CommandModule &m) { m.command("c", {"a", "b"}, [](std::optional<int>, std::string) {}); })
        << "args: { a?: number; b: string; } | [a: number | null | undefined, b: string]\nresult: void";
    // Since nothing is required, the whole argument may be undefined. The result is undefined and
    // not null because an empty optional result leaves data out of the reply.
    QTest::newRow("all optional: data may be left out")
        << Register([](CommandModule &m) { m.command("c", {"a"}, [](std::optional<bool> a) { return a; }); })
        << "args: { a?: boolean; } | [a?: boolean] | undefined\nresult: boolean | undefined";
    QTest::newRow("no parameters")
        << Register([](CommandModule &m) { m.command("c", [] { return std::int64_t(1); }); })
        << "args: Record<string, never> | [] | undefined\nresult: number";
    // An array cannot leave out an element, so an empty optional inside it has to be null, in the
    // arguments and in the result.
    QTest::newRow("optional inside an array is null")
        << Register([](CommandModule &m) {
               m.command("c", {"a"}, [](std::vector<std::optional<double>> a) { return a; });
           })
        << "args: { a: (number | null)[]; } | [a: (number | null)[]]\nresult: (number | null)[]";
    QTest::newRow("map with string keys")
        << Register([](CommandModule &m) {
               m.command("c", [] { return std::map<std::string, std::vector<std::string>>(); });
           })
        << "args: Record<string, never> | [] | undefined\nresult: Record<string, string[]>";
    // The DeferredReply does not appear among the arguments, and its answer has no type known at
    // registration. A json parameter may be left out, hence a?.
    QTest::newRow("json and a deferred answer are unknown")
        << Register([](CommandModule &m) { m.command("c", {"a"}, [](DeferredReply, json) {}); })
        << "args: { a?: unknown; } | [a?: unknown] | undefined\nresult: unknown";
    // By name, both are quoted keys. As tuple labels they are replaced by arg0 and arg1, counted
    // from zero. The future is declared as the type it will deliver.
    QTest::newRow("future of a struct, names that are no identifiers")
        << Register([](CommandModule &m) {
               m.command("c", {"from-x", "default"}, [](int, int) { return QFuture<One::Point>(); });
           })
        << "args: { \"from-x\": number; \"default\": number; } | [arg0: number, arg1: number]\nresult: commands.Point";
}

void TestTypeDeclarations::typesAsTheyAreDeclared()
{
    QFETCH(Register, add);
    QFETCH(QString, lines);

    // typeDeclarations() is static and covers the modules alive at that moment, so this one has to
    // exist until the call below.
    CommandModule module("m");
    add(module);
    QCOMPARE(commandLines(CommandModule::typeDeclarations()), lines);
}

void TestTypeDeclarations::pushesAsTheyAreDeclared_data()
{
    QTest::addColumn<Register>("add");
    QTest::addColumn<QString>("line");

    QTest::newRow("without data")
        << Register([](CommandModule &m) { m.declarePush("p"); }) << "\"p\": undefined;";
    QTest::newRow("struct")
        << Register([](CommandModule &m) { m.declarePush<One::Point>("p"); }) << "\"p\": commands.Point;";
    // Here it is null, where the result of a command would be undefined, because a push always
    // sends its declared data.
    QTest::newRow("an empty optional is sent as null")
        << Register([](CommandModule &m) { m.declarePush<std::optional<std::string>>("p"); })
        << "\"p\": string | null;";
    QTest::newRow("array of optionals")
        << Register([](CommandModule &m) { m.declarePush<std::vector<std::optional<int>>>("p"); })
        << "\"p\": (number | null)[];";
    QTest::newRow("json") << Register([](CommandModule &m) { m.declarePush<json>("p"); }) << "\"p\": unknown;";
}

void TestTypeDeclarations::pushesAsTheyAreDeclared()
{
    QFETCH(Register, add);
    QFETCH(QString, line);

    CommandModule module("m");
    add(module);
    const std::string declarations = CommandModule::typeDeclarations();
    // A module that only pushes has no typed commands.
    const std::string pushes = "    interface KavriPushes {\n        \"m\": {\n            " + line.toStdString()
        + "\n        };\n    }\n";
    // Prints the whole declarations when the text is not found, since the plain result of find()
    // would say nothing about the difference.
    QVERIFY2(declarations.find(pushes) != std::string::npos, declarations.c_str());
    QVERIFY2(declarations.find("    interface KavriCommands {\n    }\n") != std::string::npos, declarations.c_str());
}

void TestTypeDeclarations::whichModulesAreDeclared()
{
    // Held by pointer so that it can be destroyed before the others, which stay alive until the
    // end of the function.
    auto gone = std::make_unique<CommandModule>("gone");
    gone->command("x", [] {});
    CommandModule empty("empty");
    CommandModule first("twice");
    // Both modules named twice have the same command with the same types, so they agree and can be
    // merged. Modules that differ are the subject of conflictingNamesAreRefused().
    first.command("x", {"p"}, [](One::Point p) { return p; });
    CommandModule second("twice");
    second.command("x", {"p"}, [](One::Point p) { return p; });
    gone.reset();

    const std::string declarations = CommandModule::typeDeclarations();
    // A module without commands keeps the untyped request(); one destroyed is not declared.
    QVERIFY(declarations.find("\"empty\"") == std::string::npos);
    QVERIFY(declarations.find("\"gone\"") == std::string::npos);
    // Windows that each make the same module are declared once, and so are its types.
    const auto count = [&](const std::string &what) {
        // Counts the places where the text occurs, moving on by one character after each find so
        // that the loop ends.
        std::size_t n = 0;
        for (auto at = declarations.find(what); at != std::string::npos; at = declarations.find(what, at + 1))
            ++n;
        return n;
    };
    QCOMPARE(count("\"twice\": {"), std::size_t(1));
    QCOMPARE(count("interface Point {"), std::size_t(1));
}

// Each case has its own block so that its modules are gone before the next one. If they stayed
// alive, an earlier conflict would make the later calls throw and hide what they test.
void TestTypeDeclarations::conflictingNamesAreRefused()
{
    {
        // The same module name with different commands cannot be declared as one interface.
        CommandModule first("files");
        first.command("x", [] {});
        CommandModule second("files");
        second.command("y", [] {});
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, CommandModule::typeDeclarations());
    }
    {
        // The name of the push agrees but its type does not, number against string.
        CommandModule first("files");
        first.declarePush<int>("progress");
        CommandModule second("files");
        second.declarePush<std::string>("progress");
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, CommandModule::typeDeclarations());
    }
    {
        // The two structs are different C++ types, but both would be declared as Point, even
        // within a single module.
        CommandModule geometry("geometry");
        geometry.command("one", {"p"}, [](One::Point) {});
        geometry.command("two", {"p"}, [](Two::Point) {});
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, CommandModule::typeDeclarations());
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("types.d.ts"));
        // The switch turns the conflict into exit code 1 and does not let the exception out, and
        // it leaves no file behind.
        QCOMPARE(CommandModule::writeTypesIfRequested({QStringLiteral("app"), "--kavri-write-types=" + path}), 1);
        QVERIFY(!QFileInfo::exists(path));
    }
}

// The return value is -1 when the switch is not among the arguments, 0 when the file is written or
// already up to date, and 1 on failure. The steps build on each other, because each one looks at
// the file the previous one left.
void TestTypeDeclarations::writeTypesSwitch()
{
    CommandModule module("files");
    module.command("list", {"folder"}, [](std::string) { return std::vector<std::string>(); });
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("types.d.ts"));
    const QString option = "--kavri-write-types=" + path;

    QCOMPARE(CommandModule::writeTypesIfRequested({QStringLiteral("app"), QStringLiteral("--self-test")}), -1);
    QVERIFY(!QFileInfo::exists(path));

    QCOMPARE(CommandModule::writeTypesIfRequested({QStringLiteral("app"), option}), 0);
    QCOMPARE(contents(path), QByteArray::fromStdString(CommandModule::typeDeclarations()));

    // Unchanged declarations leave the file alone, so nothing that depends on it rebuilds.
    const QDateTime past = QDateTime::currentDateTime().addDays(-1);
    {
        // A file time can be set only while the file is open, and ReadWrite does not truncate the
        // contents. The block closes the file before the switch runs again.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(past, QFileDevice::FileModificationTime));
    }
    QCOMPARE(CommandModule::writeTypesIfRequested({QStringLiteral("app"), option}), 0);
    // Compared in whole seconds, since a file system may keep less precision than QDateTime. A
    // rewrite would move the time a full day forward.
    QCOMPARE(QFileInfo(path).lastModified().toSecsSinceEpoch(), past.toSecsSinceEpoch());

    // One more command changes the declarations, so this time the file has to be written again.
    module.command("remove", {"path"}, [](std::string) {});
    QCOMPARE(CommandModule::writeTypesIfRequested({QStringLiteral("app"), option}), 0);
    QVERIFY(contents(path).contains("\"remove\""));

    // The ES module's declarations beside the script's, from the same run.
    const QString modulePath = dir.filePath(QStringLiteral("types.d.mts"));
    QCOMPARE(CommandModule::writeTypesIfRequested(
                 {QStringLiteral("app"), option, "--kavri-write-module-types=" + modulePath}),
             0);
    const QByteArray moduleText = contents(modulePath);
    // The ES module form declares the module "kavri" in place of the global namespace, so the two
    // files must not be swapped.
    QCOMPARE(moduleText, QByteArray::fromStdString(CommandModule::typeDeclarations(CommandModule::TypeForm::EsModule)));
    QVERIFY(moduleText.contains("declare module \"kavri\" {"));
    QVERIFY(!moduleText.contains("declare namespace kavri"));

    // The missing directories are not created; a path that cannot be written is a failure with
    // code 1.
    QCOMPARE(CommandModule::writeTypesIfRequested(
                 {QStringLiteral("app"), "--kavri-write-types=" + dir.filePath(QStringLiteral("no/such/dir/t.d.ts"))}),
             1);
}

KAVRI_TEST_MAIN(TestTypeDeclarations)
#include "tst_typedeclarations.moc"
