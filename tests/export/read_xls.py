#!/usr/bin/python3
# Reads a workbook the way an independent program does (xlrd and its compound-file reader) and
# prints what it found as JSON: sheets, cells with their types and window flags, and the shape of
# the SST records.
import json
import struct
import sys

import xlrd
from xlrd import compdoc

SST, CONTINUE, LABELSST = 0x00FC, 0x003C, 0x00FD


def records(stream):
    pos = 0
    while pos + 4 <= len(stream):
        rtype, size = struct.unpack_from('<HH', stream, pos)
        yield rtype, stream[pos + 4:pos + 4 + size]
        pos += 4 + size


def sst_layout(stream):
    """Counts the strings whose characters run on into a following CONTINUE record."""
    chunks, in_sst = [], False
    for rtype, data in records(stream):
        if rtype == SST:
            chunks, in_sst = [data], True
        elif rtype == CONTINUE and in_sst:
            chunks.append(data)
        elif in_sst:
            break
    if not chunks:
        return 0, 0
    unique = struct.unpack_from('<I', chunks[0], 4)[0]
    chunk, pos, split = 0, 8, 0
    for _ in range(unique):
        if pos >= len(chunks[chunk]):
            chunk, pos = chunk + 1, 0
        cch, flags = struct.unpack_from('<HB', chunks[chunk], pos)
        pos += 3
        runs = ext = 0
        if flags & 8:
            runs = struct.unpack_from('<H', chunks[chunk], pos)[0]
            pos += 2
        if flags & 4:
            ext = struct.unpack_from('<I', chunks[chunk], pos)[0]
            pos += 4
        width = 2 if flags & 1 else 1
        left = cch
        while True:
            take = min(left, (len(chunks[chunk]) - pos) // width)
            pos += take * width
            left -= take
            if not left:
                break
            chunk, pos, split = chunk + 1, 1, split + 1
            width = 2 if chunks[chunk][0] & 1 else 1
        extra = 4 * runs + ext  # formatting runs and phonetic data, which we never write
        while extra:
            take = min(extra, len(chunks[chunk]) - pos)
            pos += take
            extra -= take
            if extra:
                chunk, pos = chunk + 1, 0
    return len(chunks) - 1, split


def main(path):
    with open(path, 'rb') as f:
        data = f.read()
    stream = compdoc.CompDoc(data, logfile=sys.stderr).get_named_stream('Workbook')
    book = xlrd.open_workbook(file_contents=data, logfile=sys.stderr)
    sheets = []
    for sheet in book.sheets():
        sheets.append({
            'name': sheet.name,
            'cells': [[sheet.cell_value(r, c) for c in range(sheet.ncols)] for r in range(sheet.nrows)],
            'types': sorted({sheet.cell_type(r, c) for r in range(sheet.nrows) for c in range(sheet.ncols)}),
            'selected': sheet.sheet_selected,
            'shown': sheet.sheet_visible,  # WINDOW2 says this sheet is the one displayed
        })
    continues, split = sst_layout(stream)
    sst = [d for t, d in records(stream) if t == SST]
    json.dump({
        'biff': book.biff_version,
        'codepage': book.codepage,
        'sheets': sheets,
        'maxRecord': max(len(d) for _, d in records(stream)),
        'sstContinues': continues,
        'splitStrings': split,
        'sstTotal': struct.unpack_from('<I', sst[0], 0)[0] if sst else -1,
        'textCells': sum(1 for t, _ in records(stream) if t == LABELSST),
    }, sys.stdout, ensure_ascii=False)


if __name__ == '__main__':
    main(sys.argv[1])
