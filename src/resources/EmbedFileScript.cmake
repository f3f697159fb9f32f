# cmake -DINPUT=<file> -DSYMBOL=<name> -DOUTPUT=<file.cpp> -P EmbedFileScript.cmake
# Writes the bytes of INPUT as a C++ array; see EmbedFile.cmake.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hexLength)
math(EXPR size "${hexLength} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# 16 bytes a line keeps the generated file readable.
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n    " bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
"// Generated from ${INPUT}; do not edit.\n"
"extern const unsigned char ${SYMBOL}[];\n"
"extern const unsigned long ${SYMBOL}Size;\n"
"alignas(8) const unsigned char ${SYMBOL}[${size} + 1] = {\n    ${bytes}0x00\n};\n"
"const unsigned long ${SYMBOL}Size = ${size};\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
