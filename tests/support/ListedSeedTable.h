// The seed table opened behind the real product list with scripted message boxes, the way the
// main window opens it, and what the list asked of the window that would show it.
#pragma once

#include "FakeDialogs.h"
#include "Gbk.h"
#include "ProductList.h"
#include "ProductListModel.h"
#include "RecordStore.h"
#include "SeedTable.h"

#include <QObject>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <vector>

// What the product list asked of the window that shows it, heard on the list's own signals.
struct ListRequests {
    int reloads = 0;     // rows rebuilt from the table
    int focusCount = 0;  // focus asked for the list, reloads included, since the seed was shown
    int scrolledTo = -1; // last row asked to be scrolled into view

    void listen(ProductList& list)
    {
        QObject::connect(list.model(), &ProductListModel::modelReset, [this] { ++reloads; });
        QObject::connect(&list, &ProductList::focusRequested, [this] { ++focusCount; });
        QObject::connect(&list, &ProductList::scrollRequested, [this](int row) { scrolledTo = row; });
    }
};

// The seed table open behind the real product list, its rows loaded and row 0 selected.
struct ListedSeedTable : SeedTable {
    RecordStore store;
    FakeDialogs dialogs;
    ListRequests seen; // outlives the list, whose signals it hears
    ProductList list{store, dialogs};

    // Writes the seed, opens it and fills the list; false when any step fails.
    bool open()
    {
        if (!SeedTable::open(store))
            return false;
        list.createColumns();
        seen.listen(list);
        list.reload();
        seen.focusCount = 0; // the first reload's request is the opening's, not the test's
        return list.rowCount() == store.RecordCount();
    }

    // What a search leaves on screen: only the rows of these bookmarks, the first one selected.
    void showBookmarks(const std::vector<int32_t>& bookmarks)
    {
        std::vector<int> positions;
        for (int position = 1; position <= store.RecordCount(); ++position)
            if (store.GoToRecord(position)
                && std::find(bookmarks.begin(), bookmarks.end(), store.GetBookmark()) != bookmarks.end())
                positions.push_back(position);
        list.showPositions(positions);
    }

    QString lastBox() const
    {
        return dialogs.boxes.empty() ? QString() : toQString(dialogs.boxes.back().text);
    }
};
