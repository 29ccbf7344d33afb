# orvex_add_module(<module name> STATIC <static library target>)
#
# A module is a thin shared library over its static library, so that tests run the
# same code in-process. The host loads it by name from ORVEX_MODULE_DIR. A module's
# bitmaps and dialogs are embedded in its static library (orvex_embed_resources).
function(orvex_add_module name)
  cmake_parse_arguments(ARG "" "STATIC" "" ${ARGN})
  add_library(${name} SHARED "${CMAKE_SOURCE_DIR}/cmake/module_anchor.cpp")
  target_link_libraries(${name} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${ARG_STATIC}>" orvex_host)
  # A module's references to what it defines itself bind at link time: loading it then looks up
  # only what it takes from the host and the system libraries, not its own vtables and templates
  # through every library of the process first. Modules share nothing but the host's objects and
  # the published interfaces, whose type information is matched by name.
  target_link_options(${name} PRIVATE -Wl,-Bsymbolic)
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY "${ORVEX_MODULE_DIR}")
endfunction()
