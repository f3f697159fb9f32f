// A headless product list for window-logic tests: rows rebuilt from a real RecordStore the way
// the main window's list shows them (price with " 元", stock as an integer, texts as stored).
#pragma once

#include "Conversions.h"
#include "Gbk.h"
#include "ProductListAccess.h"
#include "RecordStore.h"

#include <string>
#include <vector>

// Mimics the main window's product list over a RecordStore. reload() rebuilds titles and rows from
// the store, one row per record with its bookmark. Selection and the counters are plain public
// fields that tests set or read. narrowTo() then filters the rows as a search would, without
// touching the store.
class FakeProductList : public ProductListAccess {
public:
    explicit FakeProductList(RecordStore& store) : store_(store) {}

    struct Row { std::vector<std::string> texts; int32_t bookmark = 0; };
    std::vector<std::string> titles;
    std::vector<Row> rows;
    int selected = -1;
    bool editorOpen = false;
    int reloads = 0;
    int focusCount = 0;
    int scrolledTo = -1;
    std::string openFailure; // GBK, as the start-up message said

    int rowCount() const override { return static_cast<int>(rows.size()); }
    int columnCount() const override { return static_cast<int>(titles.size()); }
    std::string columnTitle(int c) const override { return c >= 0 && c < columnCount() ? titles[c] : std::string(); }
    std::string cellText(int r, int c) const override
    {
        if (r < 0 || r >= rowCount() || c < 0 || c >= static_cast<int>(rows[r].texts.size()))
            return {};
        return rows[r].texts[c];
    }
    int32_t rowBookmark(int r) const override { return r >= 0 && r < rowCount() ? rows[r].bookmark : 0; }
    int selectedRow() const override { return selected; }
    void selectRow(int r) override { selected = (r >= 0 && r < rowCount()) ? r : -1; }
    // Every row is scanned, so if two rows share a bookmark the last one is selected. A bookmark
    // of zero or below never matches and leaves nothing selected.
    int selectBookmark(int32_t bookmark) override
    {
        selected = -1;
        for (int r = 0; r < rowCount(); ++r)
            if (bookmark > 0 && rows[r].bookmark == bookmark)
                selected = r;
        return selected;
    }
    std::string tableOpenFailure() const override { return openFailure; }
    void scrollToRow(int r) override { scrolledTo = r; }
    void focusList() override { ++focusCount; }
    void setEditorOpen(bool open) override { editorOpen = open; }

    void reload() override
    {
        ++reloads;
        titles.clear();
        // Field numbers start at 1, and the number of titles fixes how many cells each row gets.
        for (int i = 1; i <= store_.FieldCount(); ++i)
            titles.push_back(store_.FieldName(i));
        rows.clear();
        int n = store_.RecordCount();
        for (int i = 1; i <= n; ++i) {
            store_.GoToRecord(i);
            Row row;
            row.bookmark = store_.GetBookmark();
            for (int f = 1; f <= static_cast<int>(titles.size()); ++f) {
                std::string text = ValueToText(store_.ReadField(f));
                // Only the third field gets the currency suffix.
                if (f == 3)
                    text += gbk(" 元");
                row.texts.push_back(text);
            }
            rows.push_back(row);
        }
        // A rebuilt list selects its first row, except while the editor is open, when nothing is
        // selected.
        selected = (!editorOpen && !rows.empty()) ? 0 : -1;
    }

    // What a search leaves on screen: only the rows of these bookmarks, the first one selected.
    void narrowTo(const std::vector<int32_t>& bookmarks)
    {
        // Kept rows follow the list's order, not the bookmarks' order. For rows with bookmarks 5,
        // 7 and 9 and a request of {9, 5}, rows 5 and 9 remain and row 5 is selected.
        std::vector<Row> kept;
        for (const Row& row : rows)
            for (int32_t b : bookmarks)
                if (row.bookmark == b)
                    kept.push_back(row);
        rows = kept;
        selected = rows.empty() ? -1 : 0;
    }

private:
    RecordStore& store_;
};
