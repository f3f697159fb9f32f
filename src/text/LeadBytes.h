// The two meanings of "this byte leads a two-byte character", each stated once. They differ at
// 80 and FF: the text operations pair those with the next byte, GBK does not.
#pragma once

// The text operations' rule (positions, lengths, search, trimming, full-width folding): any byte
// from 80 up takes the byte after it along, so a scan never stops inside a character, whatever
// bytes a table holds.
constexpr bool LeadsTextCharacter(unsigned char c)
{
    return c >= 0x80;
}

// GBK's rule, for checking and converting bytes as GBK: only 81..FE start a character.
constexpr bool LeadsGbkCharacter(unsigned char c)
{
    return c >= 0x81 && c <= 0xFE;
}
