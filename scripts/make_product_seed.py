#!/usr/bin/env python3
# Writes src/resources/product_seed.edb, the 916-byte ProductSeedFile: the product table
# with its four sample products. Run once; the binary it writes is committed and embedded.
import struct
import sys
from pathlib import Path


def gbk(s):
    return s.encode("gbk")


def header(count, next_id, rec_len):
    h = b"WEDB" + struct.pack("<I", 65536) + struct.pack("<d", 42321.92928240741)
    h += struct.pack("<iii", count, next_id, rec_len)
    h += bytes(84)
    assert len(h) == 112
    return h


def descriptor(name, ftype, offset, width):
    n = gbk(name)
    assert len(n) <= 16
    d = n + bytes(20 - len(n)) + struct.pack("<iii", ftype, offset, width) + bytes(40)
    assert len(d) == 72
    return d


def text_field(s, width, tail=b""):
    b = gbk(s) + b"\0" + tail
    assert len(b) <= width
    return b + bytes(width - len(b))


FIELDS = [("名称", 10, 4, 20), ("货号", 10, 24, 20), ("单价", 5, 44, 0),
          ("单位", 10, 48, 20), ("库存", 3, 68, 0), ("备注", 10, 72, 20)]

OLD_REMARK = gbk("是初始软件的测试")  # 16 bytes left by earlier, longer remarks
ROWS = [
    (16, "测试商品", "K001", 25.0, "个", 100, "T恤", OLD_REMARK),
    (17, "测试商品", "K002", 125.0, "双", 200, "裤子", OLD_REMARK[1:]),
    (18, "测试商品", "K003", 125.0, "条", 199, "内衣", b""),
    (19, "测试商品", "K004", 125500.0, "辆", 200, "吉普车", b""),
]


def slot(rid, name, item, price, unit, stock, remark, tail):
    s = struct.pack("<i", rid) + text_field(name, 20) + text_field(item, 20)
    s += struct.pack("<f", price) + text_field(unit, 20) + struct.pack("<i", stock)
    s += text_field(remark, 20, tail)
    assert len(s) == 92
    return s


def main():
    data = header(4, 20, 92) + struct.pack("<i", 6)
    data += b"".join(descriptor(*f) for f in FIELDS)
    assert len(data) == 548
    data += b"".join(slot(*r) for r in ROWS)
    assert len(data) == 916
    out = Path(sys.argv[1] if len(sys.argv) > 1 else
               Path(__file__).resolve().parent.parent / "src/resources/product_seed.edb")
    out.write_bytes(data)
    print(f"wrote {len(data)} bytes to {out}")


if __name__ == "__main__":
    main()
