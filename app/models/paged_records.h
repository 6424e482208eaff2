#pragma once

#include "models/record_fields.h"

#include <QList>

#include <optional>

// One page of a paged list reply: the counts and the page's items in the server's order.
template <typename Item> struct PagedRecords {
    std::optional<qint64> total;       // items on all pages
    std::optional<qint64> perPage;     // items per page
    std::optional<qint64> currentPage; // from 1
    std::optional<qint64> lastPage;
    // No list at all when the reply has no "data", told apart from an empty page.
    std::optional<QList<Item>> data;

    OrderedJsonObject toJson() const {
        OrderedJsonObject out;
        record_fields::write<PagedRecords>(out, *this, fields());
        if (data)
            out.insert(QStringLiteral("data"), record_fields::writeList(*data));
        return out;
    }

protected:
    template <typename Page> static Result<Page> readPage(const QJsonObject &json, QString name) {
        JsonReader in(json, std::move(name));
        Page page;
        record_fields::read<PagedRecords>(in, page, fields());
        page.data = in.optionalRecordList<Item>(QStringLiteral("data"));
        return in.finish(std::move(page));
    }

private:
    static std::span<const RecordField<PagedRecords>> fields() {
        static const RecordField<PagedRecords> kFields[] = {
            {"total", &PagedRecords::total},
            {"per_page", &PagedRecords::perPage},
            {"current_page", &PagedRecords::currentPage},
            {"last_page", &PagedRecords::lastPage},
        };
        return kFields;
    }
};
