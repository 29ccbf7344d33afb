# orvex_add_module(<module name> STATIC <static library target>)
#
# A module is a thin shared library over its static library, so that tests run the
# same code in-process. The host loads it by name from ORVEX_MODULE_DIR. A module's
# bitmaps and dialogs are embedded in its static library (orvex_embed_resources).
function(orvex_add_module name)
  cmake_parse_arguments(ARG "" "STATIC" "" ${ARGN})
  add_library(${name} SHARED "${CMAKE_SOURCE_DIR}/cmake/module_anchor.cpp")
  target_link_libraries(${name} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${ARG_STATIC}>" orvex_host)
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY "${ORVEX_MODULE_DIR}")
endfunction()
