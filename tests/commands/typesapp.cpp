// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// An application's command modules, declared for TypeScript by
// kavri_generate_types() after it is built, with their pushes: typedcalls.ts
// must compile against the declarations, every marked line of mismatches.ts
// must not.
#include <kavri/commandmodule.h>

#include <QtCore/QStringList>

namespace Shop {

enum class Size { Small, Large };
KAVRI_ENUM(Size, {Size::Small, "small"}, {Size::Large, "large"})

struct Item
{
    std::string name;
    Size size = Size::Small;
    std::optional<double> price;
    std::vector<std::string> tags;
};
KAVRI_STRUCT(Item, name, size, price, tags)

struct Shelf
{
    std::map<std::string, std::optional<int>> counts;
    std::vector<std::optional<Item>> places;
};
KAVRI_STRUCT(Shelf, counts, places)

} // namespace Shop

using namespace Shop;

int main(int argc, char **argv)
{
    CommandModule shop("shop");
    shop.command("find", {"query", "limit"}, [](std::string, std::optional<int>) { return std::vector<Item>(); })
        .command("add", {"item"}, [](const Item &) { return true; })
        .command("stock", [] { return std::map<std::string, int>(); })
        .command("shelf", {"at", "name"}, [](std::optional<int>, std::string) { return Shelf(); })
        .command("clear", [] {})
        .command("price", {"name"}, [](std::string) { return std::optional<double>(); })
        .command("later", {"count"}, [](DeferredReply, unsigned) {})
        .command("future", {"count"}, [](int) { return QFuture<Item>(); })
        .command("anything", {"value"}, [](json value) { return value; })
        .declarePush<Item>("restocked")
        .declarePush("closing")
        .declarePush<std::optional<int>>("queue");
    CommandModule notes("notes");
    notes.command("count", [] { return 0; });

    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const int status = CommandModule::writeTypesIfRequested(arguments);
    return status >= 0 ? status : 2;
}
