// Built on TableFile's codec: a round trip through a slot is what "as a folder table keeps it"
// means, so there is no second copy of the number and text rules here.
#include "FolderCodec.h"

#include "Gbk.h"
#include "TableFile.h"

#include <cstring>
#include <vector>

namespace FolderCodec {
namespace {

// Field descriptors in slot order; offsets start at 4 because a slot's first four bytes hold the
// record id. The list is built once and its names are converted to GBK then.
const std::vector<FieldDescriptor>& fields()
{
    static const std::vector<FieldDescriptor> list = [] {
        using namespace TableFormat;
        auto text = [](const char* utf8, int32_t offset) {
            return FieldDescriptor{gbk(utf8), Text, offset, kTextWidth, kTextWidth};
        };
        return std::vector<FieldDescriptor>{
            text("名称", 4), text("货号", 24), {gbk("单价"), Float, 44, 0, 4},
            text("单位", 48), {gbk("库存"), Int, 68, 0, 4}, text("备注", 72)};
    }();
    return list;
}

void putI32(std::string& bytes, size_t offset, int32_t value)
{
    StoreI32(bytes.data() + offset, value);
}

} // namespace

std::string TableHead(const std::string& stamp8, int32_t recordCount, int32_t nextId)
{
    std::string head(kHeaderBytes, '\0');
    std::memcpy(head.data(), "WEDB", 4);
    putI32(head, TableFormat::kVersionOffset, static_cast<int32_t>(TableFormat::kVersion));
    // A stamp shorter than 8 bytes leaves the rest of its 8 bytes zero.
    std::memcpy(head.data() + 8, stamp8.data(), std::min<size_t>(8, stamp8.size()));
    putI32(head, TableFormat::kRecordCountOffset, recordCount);
    putI32(head, TableFormat::kNextIdOffset, nextId);
    putI32(head, TableFormat::kRecordLengthOffset, kRecordLength);
    putI32(head, TableFormat::kFieldCountOffset, static_cast<int32_t>(fields().size()));
    // Header bytes that nothing here writes, descriptor padding included, stay zero.
    size_t at = TableFormat::kDescriptorsOffset;
    for (const FieldDescriptor& f : fields()) {
        std::memcpy(head.data() + at, f.name.data(), f.name.size());
        putI32(head, at + 20, f.type);
        putI32(head, at + 24, f.offset);
        // Width is written only for text fields; Float and Int descriptors carry 0 there.
        putI32(head, at + 28, f.type == TableFormat::Text ? f.width : 0);
        at += TableFormat::kDescriptorSize;
    }
    return head;
}

// Rebuilds a header from this head's own stamp, record count and next id, then compares byte for
// byte. Any difference in the fixed parts rejects the head, and a longer head is judged on its
// first kHeaderBytes only.
bool IsProductTableHead(const std::string& head)
{
    if (head.size() < static_cast<size_t>(kHeaderBytes))
        return false;
    const std::string expected = TableHead(head.substr(8, 8), LoadI32(head.data() + 16), LoadI32(head.data() + 20));
    return head.compare(0, kHeaderBytes, expected) == 0;
}

ProductRow DecodeSlot(const char* slot)
{
    const auto& f = fields();
    ProductRow row;
    const int32_t id = LoadI32(slot);
    // A negative id is read as its magnitude, so -7 and 7 both give bookmark 7.
    row.bookmark = id < 0 ? -id : id;
    row.name = DecodeFieldBytes(slot + f[0].offset, f[0]).bytes;
    row.itemNumber = DecodeFieldBytes(slot + f[1].offset, f[1]).bytes;
    // The decoded real is narrowed to float, the precision of ProductRow's price.
    row.price = static_cast<float>(DecodeFieldBytes(slot + f[2].offset, f[2]).real);
    row.unit = DecodeFieldBytes(slot + f[3].offset, f[3]).bytes;
    row.stock = static_cast<int32_t>(DecodeFieldBytes(slot + f[4].offset, f[4]).integer);
    row.remarks = DecodeFieldBytes(slot + f[5].offset, f[5]).bytes;
    return row;
}

// Writes the id and then each field in turn; slot bytes outside the id and the fields are left as
// they were.
void EncodeSlot(char* slot, const ProductRow& row)
{
    const auto& f = fields();
    StoreI32(slot, row.bookmark);
    EncodeFieldValue(slot, kRecordLength, f[0], FieldValue::text(row.name));
    EncodeFieldValue(slot, kRecordLength, f[1], FieldValue::text(row.itemNumber));
    EncodeFieldValue(slot, kRecordLength, f[2], FieldValue::floatValue(row.price));
    EncodeFieldValue(slot, kRecordLength, f[3], FieldValue::text(row.unit));
    EncodeFieldValue(slot, kRecordLength, f[4], FieldValue::intValue(row.stock));
    EncodeFieldValue(slot, kRecordLength, f[5], FieldValue::text(row.remarks));
}

namespace {

// Encodes the present values over an empty slot holding row, then reads the slot back.
ProductRow roundTrip(const ProductRow& row, const std::vector<FieldValue>& values)
{
    // Starting from zero bytes and encoding row first means a field absent from values keeps row's
    // stored form. The decode then gives every value as the slot holds it, not as it was given.
    std::string slot(kRecordLength, '\0');
    EncodeSlot(slot.data(), row);
    const auto& f = fields();
    for (size_t i = 0; i < f.size(); ++i)
        if (!values[i].isAbsent())
            EncodeFieldValue(slot.data(), kRecordLength, f[i], values[i]);
    return DecodeSlot(slot.data());
}

template <typename T, typename Make>
FieldValue optionalValue(const std::optional<T>& v, Make make)
{
    return v ? make(*v) : FieldValue::absent();
}

} // namespace

ProductRow Stored(int32_t bookmark, const NewProduct& p)
{
    ProductRow empty;
    empty.bookmark = bookmark;
    // Price and stock go in as doubles; the Float and Int encoding of their fields decides what is
    // kept.
    return roundTrip(empty, {FieldValue::text(p.name), FieldValue::text(p.itemNumber), FieldValue::doubleValue(p.price),
                             FieldValue::text(p.unit), FieldValue::doubleValue(p.stock), FieldValue::text(p.remarks)});
}

ProductRow Changed(const ProductRow& row, const ProductChange& c)
{
    // Only the fields the change sets replace row's values; an unset optional becomes absent and
    // leaves that field as row had it.
    return roundTrip(row, {optionalValue(c.name, FieldValue::text), optionalValue(c.itemNumber, FieldValue::text),
                           optionalValue(c.price, FieldValue::doubleValue), optionalValue(c.unit, FieldValue::text),
                           optionalValue(c.stock, FieldValue::doubleValue), optionalValue(c.remarks, FieldValue::text)});
}

} // namespace FolderCodec
