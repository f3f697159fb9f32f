# orvanto_embed_file(<input> <symbol> <output.cpp>)
# Generates <output.cpp> defining
#   extern const unsigned char <symbol>[];  extern const unsigned long <symbol>Size;
# with the bytes of <input>, regenerated at build time whenever <input> changes.
# Invariant: the array holds the input's bytes exactly, in order, and <symbol>Size is its length.
set(ORVANTO_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/EmbedFileScript.cmake)

function(orvanto_embed_file input symbol output)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DSYMBOL=${symbol} -DOUTPUT=${output}
            -P ${ORVANTO_EMBED_SCRIPT}
    DEPENDS ${input} ${ORVANTO_EMBED_SCRIPT}
    COMMENT "Embedding ${input}"
    VERBATIM)
endfunction()
