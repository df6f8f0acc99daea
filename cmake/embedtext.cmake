# Writes a text file into a C++ header as one string constant, so that the
# program carries a file of the source tree as it stands (the pack schema's
# index statements come from schema/pack.sql itself, never from a copy).
#   cmake -DINPUT=<file> -DOUTPUT=<header> -DNAME=<constant> -P embedtext.cmake
file(READ "${INPUT}" content)
get_filename_component(source "${INPUT}" NAME)
file(WRITE "${OUTPUT}.tmp"
    "// Made by the build from ${source}; edit that file instead.\n"
    "#pragma once\n\n"
    "static const char ${NAME}[] = R\"vokembed(${content})vokembed\";\n")
# Unchanged text leaves the header's time alone: nothing is rebuilt for it.
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different "${OUTPUT}.tmp" "${OUTPUT}")
file(REMOVE "${OUTPUT}.tmp")
