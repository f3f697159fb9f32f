// Names are built from brand, product and pack words so they read like a real shop's shelf;
// no word holds an ASCII k, so item-number keys such as "k12" find only item numbers.
#include "BenchTable.h"

#include "FieldValue.h"
#include "Gbk.h"
#include "ProductTable.h"
#include "RecordStore.h"
#include "Resources.h"

#include <QFile>

#include <cstdio>

namespace {

// UTF-8 source words; gbkWords turns each into GBK when the products are made.
const char* const kBrands[] = {"金龙鱼", "鲁花", "海天", "李锦记", "老干妈", "康师傅", "统一", "娃哈哈",
                               "农夫山泉", "蓝月亮", "立白", "雕牌", "维达", "清风", "心相印", "得力",
                               "晨光", "南孚", "公牛", "三全", "思念", "安琪", "恒顺", "太太乐",
                               "六神", "舒肤佳", "云南白药", "双汇", "伊利", "蒙牛", "光明", "旺旺",
                               "徐福记", "达利园", "白象", "今麦郎"};
const char* const kGoods[] = {"花生油", "酱油", "蚝油", "香醋", "辣椒酱", "方便面", "矿泉水", "纯净水",
                              "洗衣液", "洗衣粉", "洗洁精", "卫生纸", "抽纸", "湿巾", "中性笔", "笔记本",
                              "电池", "插线板", "水饺", "汤圆", "酵母", "鸡精", "花露水", "香皂",
                              "牙膏", "火腿肠", "纯牛奶", "酸奶", "饼干", "面包", "挂面", "大米",
                              "白糖", "食盐", "毛巾", "拖鞋", "雨伞", "保温杯"};
// The empty first entry leaves some names with no pack word.
const char* const kPacks[] = {"", "500ml", "1L", "5L", "250g", "500g", "2公斤", "大号", "小号", "家庭装",
                              "礼盒装", "10支", "4节", "12卷", "20包", "袋装", "瓶装", "特价"};
const char* const kUnits[] = {"个", "件", "瓶", "盒", "包", "袋", "箱", "支", "双", "套", "桶", "卷"};
// Three of the eleven entries are empty, so about 3 in 11 products have no remark.
const char* const kRemarks[] = {"", "", "", "新品", "促销", "进口", "热销", "临期", "赠品", "季节款", "T恤"};

template <size_t N>
std::vector<std::string> gbkWords(const char* const (&utf8)[N])
{
    std::vector<std::string> words;
    for (const char* word : utf8)
        words.push_back(gbk(word));
    return words;
}

// 64-bit LCG: plenty for spreading words and numbers, and the same everywhere.
struct Lcg {
    uint64_t state;
    // Returns the high 31 bits of the new state, because the low bits of such a generator repeat
    // quickly.
    uint32_t next()
    {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<uint32_t>(state >> 33);
    }
};

// Width of the name field in bytes, counted on the GBK text.
constexpr size_t kTextWidth = 20;

} // namespace

// The seed is fixed, so every run gets the same table. The draws follow the same order for each
// product, so adding a draw or moving one changes every product made after it.
std::vector<BenchProduct> makeBenchProducts(int count)
{
    const auto brands = gbkWords(kBrands), goods = gbkWords(kGoods), packs = gbkWords(kPacks);
    const auto units = gbkWords(kUnits), remarks = gbkWords(kRemarks);
    Lcg rng{20261213};
    std::vector<BenchProduct> products(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        BenchProduct& p = products[static_cast<size_t>(i)];
        const std::string& brand = brands[rng.next() % brands.size()];
        const std::string& good = goods[rng.next() % goods.size()];
        const std::string& pack = packs[rng.next() % packs.size()];
        p.name = brand + good;
        // Limits are in GBK bytes, two per Chinese character: a two-character brand and a
        // three-character good take 10 bytes, and a three-character pack adds 6 more, giving 16,
        // so the pack fits.
        if (p.name.size() + pack.size() <= kTextWidth)
            p.name += pack;
        // 7919 is prime to 100000, so the numbers of the first 100000 products never repeat.
        const uint32_t number = (static_cast<uint32_t>(i) * 7919u + 13u) % 100000u;
        char digits[8];
        std::snprintf(digits, sizeof digits, "%05u", number);
        p.itemNumber = std::string("K") + digits;
        // 50 to 99999 cents, that is 0.50 to 999.99.
        p.price = static_cast<float>(50 + rng.next() % 99950) / 100.0f;
        p.unit = units[rng.next() % units.size()];
        p.stock = static_cast<int32_t>(rng.next() % 1000);
        p.remarks = remarks[rng.next() % remarks.size()];
    }
    return products;
}

bool writeBenchTable(const std::string& runDirectory, std::vector<BenchProduct>& products, std::string& error)
{
    const std::string path = productTablePath(runDirectory);
    {
        QFile file(QString::fromStdString(path));
        // The table starts as the program's seed file, so it takes the seed's field layout before
        // the seed's records are removed.
        const std::string seed = ProductSeedFile();
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(seed.data(), qint64(seed.size())) != qint64(seed.size())) {
            error = "cannot write " + path;
            return false;
        }
    }
    RecordStore store;
    if (!store.OpenTable(path, gbk("数据库")) || !store.SetCurrentTable(gbk("数据库"))) {
        error = "cannot open " + path + ": " + gbkToUtf8(StoreErrorText(store.LastErrorCode()));
        return false;
    }
    // Each record from the last position down to the first is deleted, and PurgeDeleted then drops
    // them for good.
    for (int position = store.RecordCount(); position >= 1; --position) {
        store.GoToRecord(position);
        store.DeleteRecord();
    }
    if (!store.PurgeDeleted() || store.RecordCount() != 0) {
        error = "cannot empty the seed table";
        return false;
    }
    for (BenchProduct& p : products) {
        // The field order is name, item number, price, unit, stock, remarks; the bench reads stock
        // as column 4.
        const bool added = store.AddRecord({FieldValue::text(p.name), FieldValue::text(p.itemNumber),
                                            FieldValue::floatValue(p.price), FieldValue::text(p.unit),
                                            FieldValue::intValue(p.stock), FieldValue::text(p.remarks)});
        if (!added) {
            error = "AddRecord failed: " + gbkToUtf8(StoreErrorText(store.LastErrorCode()));
            return false;
        }
        // Written back into products, which is why the vector is taken by non-const reference.
        p.bookmark = store.GetBookmark();
    }
    if (store.RecordCount() != static_cast<int>(products.size())) {
        error = "record count differs after writing";
        return false;
    }
    return true;
}
