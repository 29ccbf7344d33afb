# orvex_embed_resources(<static library> MODULE <module name>
#                       [BITMAPS <number>=<drawing> ...] [DIALOGS <number>=<file> ...])
#
# Without BITMAPS and DIALOGS the module's standard set below is embedded, so a module
# normally calls just: orvex_embed_resources(orbiter MODULE OrvexVessel)
#
# Embeds a module's resources in every binary that links <static library> (the module's
# shared library and the tests that run its code in-process). A bitmap is drawn at build
# time by orvex_draw_resource (its <drawing> names the picture, see draw_resource.cpp);
# a dialog is a template file under resources/dialogs/. The host finds them by the
# module's name (the Module = name of its class configuration) and number; LoadBitmap and
# oapiOpenDialogEx give null for a number the module does not carry.
function(orvex_embed_resources target)
  cmake_parse_arguments(ARG "" "MODULE" "BITMAPS;DIALOGS" ${ARGN})
  if(NOT ARG_MODULE)
    message(FATAL_ERROR "orvex_embed_resources(${target}): MODULE is required")
  endif()
  if(NOT ARG_BITMAPS AND NOT ARG_DIALOGS)
    _orvex_standard_resources("${ARG_MODULE}" ARG_BITMAPS ARG_DIALOGS)
  endif()
  set(outdir "${CMAKE_BINARY_DIR}/resources/${ARG_MODULE}")
  set(entries "")
  set(deps "")
  foreach(item IN LISTS ARG_BITMAPS)
    string(REPLACE "=" ";" kv "${item}")
    list(GET kv 0 id)
    list(GET kv 1 drawing)
    set(png "${outdir}/${id}_${drawing}.png")
    add_custom_command(OUTPUT "${png}"
      COMMAND "${CMAKE_COMMAND}" -E make_directory "${outdir}"
      COMMAND orvex_draw_resource "${drawing}" "${png}"
      DEPENDS orvex_draw_resource
      COMMENT "Drawing ${ARG_MODULE} bitmap ${id} (${drawing})")
    list(APPEND entries "bitmap:${id}:${drawing}:${png}")
    list(APPEND deps "${png}")
  endforeach()
  foreach(item IN LISTS ARG_DIALOGS)
    string(REPLACE "=" ";" kv "${item}")
    list(GET kv 0 id)
    list(GET kv 1 file)
    set(path "${ORVEX_RESOURCES_DIR}/dialogs/${file}")
    list(APPEND entries "dialog:${id}:${file}:${path}")
    list(APPEND deps "${path}")
  endforeach()
  set(cpp "${outdir}/embedded_resources.cpp")
  add_custom_command(OUTPUT "${cpp}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${outdir}"
    COMMAND orvex_embed_resource_files "${cpp}" "${ARG_MODULE}" ${entries}
    DEPENDS orvex_embed_resource_files ${deps}
    COMMENT "Embedding the resources of ${ARG_MODULE}")
  add_library(${target}_resources OBJECT "${cpp}")
  target_include_directories(${target}_resources PRIVATE "${CMAKE_SOURCE_DIR}/host/include")
  target_sources(${target} INTERFACE $<TARGET_OBJECTS:${target}_resources>)
  add_dependencies(${target} ${target}_resources)
endfunction()

set(ORVEX_RESOURCES_DIR "${CMAKE_CURRENT_LIST_DIR}" CACHE INTERNAL "resources/ of the source tree")

# The standard resource sets of the modules, by module name.
function(_orvex_standard_resources module bitmaps dialogs)
  set(b "")
  set(d "")
  if(module STREQUAL "OrvexVessel")
    set(b 113=TALKBACK 115=CLOCK_DIGITS 116=DIGITS_7SEG 117=MDU_FONT 118=PBI_LIGHTS 120=ODSBUTTONS
          121=SSME_LIGHTS)
  elseif(module STREQUAL "Orvex_Crawler")
    set(b 101=CRAWLER_PBI 102=CRAWLER_DIGITS 103=CRAWLER_LIGHTS)
  elseif(module STREQUAL "Orvex_Pad")
    set(d 101=lc39a_pad.dlg)
  elseif(module STREQUAL "Orvex_SLC6")
    set(d 101=slc6.dlg)
  else()
    message(FATAL_ERROR "orvex_embed_resources: no standard resources for module ${module}")
  endif()
  set(${bitmaps} "${b}" PARENT_SCOPE)
  set(${dialogs} "${d}" PARENT_SCOPE)
endfunction()
