// What the product editor does with its six box texts: prefill from the chosen record, the
// checks before a save, the write, and where the list selection goes when the editor closes.
// A box still holding the text it was filled with leaves its field as stored, and a typed text
// is cut to whole characters before anything compares or stores it, so saving a record unchanged
// never alters it and never stores half a character.
// Works on GBK texts, the record store and the product list only, so it runs without widgets.
#pragma once

#include "EditorMode.h"
#include "ProductField.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

class Dialogs;
class ProductListAccess;
class RecordStore;
class ShopStore;

// GBK text of each box as the user left it.
using EditorTexts = std::array<std::string, ProductFieldCount>;
// The same, with nothing for a box holding a character that GBK cannot write.
using EditorInput = std::array<std::optional<std::string>, ProductFieldCount>;

class ProductEditor {
public:
    ProductEditor(RecordStore& store, ProductListAccess& list, Dialogs& dialogs, EditorMode mode);

    std::string caption() const { return editorCaption(mode_); }
    EditorMode mode() const { return mode_; }

    // When modifying, pins the selected row's record and reads it. Returns the box texts,
    // or nothing after telling the user that there is no record to modify.
    std::optional<EditorTexts> prefill();

    enum class SaveOutcome { Refused, Failed, SavedKeepOpen, SavedClose };
    // A box the user left alone must come back with exactly the bytes prefill gave for it, even
    // when its shown text could not be converted back.
    SaveOutcome save(const EditorInput& input, bool keepOpen);

    // Selects the row the user expects to see after the editor has gone: the modified record
    // wherever the reload put it (none when it is gone), or the last row after a new product.
    void restoreSelection();

    // The product table's text fields hold this many bytes.
    static constexpr int TextFieldBytes = 20;

    // Shown when a box holds a character GBK cannot write: its caption + this.
    static std::string unwritableText(ProductField box);

private:
    SaveOutcome saveTo(ShopStore& shared, const std::array<std::string, ProductFieldCount>& texts,
                       const std::array<bool, ProductFieldCount>& untouched, bool keepOpen);
    bool findTarget(); // moves to the record being modified, tells the user when it is gone
    bool isDuplicate(const std::string& key);
    void reportFailedWrite();

    RecordStore& store_;
    ProductListAccess& list_;
    Dialogs& dialogs_;
    EditorMode mode_;
    int32_t targetBookmark_ = 0; // the record being modified; 0 when there is none
    std::optional<EditorTexts> filled_; // what prefill gave the boxes when modifying
};

// Whether a record other than the one with skipBookmark (0: none) holds key as its stored name
// followed directly by its stored item number. Moves the current record.
bool HasDuplicateProduct(RecordStore& store, const std::string& key, int32_t skipBookmark);
// The message for a record to modify that is gone (code 0) or could not be searched for (GBK).
std::string ModifyTargetGoneText(int code);

// The unit price box after it lost the focus: its leading number as the price field would
// hold it, or empty for a zero price.
std::string NormalizedPriceText(const std::string& text);

// Which typed characters the numeric boxes take.
bool PriceBoxAccepts(char32_t c);
bool StockBoxAccepts(char32_t c);
