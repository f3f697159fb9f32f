// Product lists for the export and report tests: the seed table behind the real product list,
// or rows set by hand for texts and shapes the product table cannot hold (other titles, fewer
// columns, a price column without a number).
#pragma once

#include "Gbk.h"
#include "ProductListAccess.h"
#include "ListedSeedTable.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

inline std::vector<std::string> productTitles()
{
    return {gbk("名称"), gbk("货号"), gbk("单价"), gbk("单位"), gbk("库存"), gbk("备注")};
}

// A list of fixed texts; the selection is the only thing that moves.
class ShownRows : public ProductListAccess {
public:
    struct Row { std::vector<std::string> texts; int32_t bookmark = 0; };
    std::vector<std::string> titles;
    std::vector<Row> rows;
    int selected = -1;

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
    int selectBookmark(int32_t bookmark) override
    {
        const auto found = std::find_if(rows.begin(), rows.end(), [&](const Row& row) { return row.bookmark == bookmark; });
        selected = bookmark > 0 && found != rows.end() ? static_cast<int>(found - rows.begin()) : -1;
        return selected;
    }
    void scrollToRow(int) override {}
    void focusList() override {}
    void reload() override {}
    void setEditorOpen(bool) override {}
    std::string tableOpenFailure() const override { return {}; }
};

struct ListFixture {
    std::unique_ptr<ListedSeedTable> seed; // set by loadSeed
    ShownRows rows;                        // shown until then

    ProductListAccess& list() { return seed ? static_cast<ProductListAccess&>(seed->list) : rows; }

    // The four sample products, shown as the main window shows them.
    bool loadSeed()
    {
        seed = std::make_unique<ListedSeedTable>();
        return seed->open() && seed->list.rowCount() == 4;
    }

    void setRows(const std::vector<std::vector<std::string>>& texts,
                 const std::vector<std::string>& titles = productTitles())
    {
        seed.reset();
        rows.titles = titles;
        rows.rows.clear();
        int32_t bookmark = 1;
        for (const auto& row : texts)
            rows.rows.push_back({row, bookmark++});
        rows.selected = rows.rows.empty() ? -1 : 0;
    }

    // Keeps only the rows whose name or item number contains the key, as a search leaves the list.
    void keepRowsMatching(const std::string& key)
    {
        const auto matches = [&](const ProductListAccess& list, int row) {
            return list.cellText(row, 0).find(key) != std::string::npos
                || list.cellText(row, 1).find(key) != std::string::npos;
        };
        if (!seed) {
            std::vector<ShownRows::Row> kept;
            for (int row = 0; row < rows.rowCount(); ++row)
                if (matches(rows, row))
                    kept.push_back(rows.rows[row]);
            rows.rows = kept;
            return;
        }
        // The seed list shows every record in position order, so row r is position r + 1.
        std::vector<int> positions;
        for (int row = 0; row < seed->list.rowCount(); ++row)
            if (matches(seed->list, row))
                positions.push_back(row + 1);
        seed->list.showPositions(positions);
    }
};
