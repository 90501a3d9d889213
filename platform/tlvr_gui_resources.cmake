# tlvr_gui_resources(<target> <resource file>): compiles a program's plain-text
# resource file into the program. The text becomes a C++ raw string that
# registers itself with the kit at start, and each file a BITMAP statement
# names (beside the resource file) becomes bytes registered with it; editing
# the resource file or a bitmap re-runs CMake.
function(tlvr_gui_resources target resource_file)
  get_filename_component(resource_path ${resource_file} ABSOLUTE)
  file(READ ${resource_path} resource_text)
  string(FIND "${resource_text}" ")tlvr_resource\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${resource_path}: the text )tlvr_resource\" may not appear in a resource file")
  endif()
  get_filename_component(resource_name ${resource_path} NAME)
  get_filename_component(resource_dir ${resource_path} DIRECTORY)
  set(bitmap_code "")
  string(REGEX MATCHALL "(^|\n)[ \t]*BITMAP[ \t]+[0-9]+[ \t]+\"[^\"\n]*\"" bitmap_lines "${resource_text}")
  foreach(line IN LISTS bitmap_lines)
    string(REGEX REPLACE "^[ \t\n]*BITMAP[ \t]+([0-9]+)[ \t]+\"([^\"]*)\".*" "\\1" bitmap_id "${line}")
    string(REGEX REPLACE "^[ \t\n]*BITMAP[ \t]+([0-9]+)[ \t]+\"([^\"]*)\".*" "\\2" bitmap_file "${line}")
    if(NOT IS_ABSOLUTE ${bitmap_file})
      set(bitmap_file ${resource_dir}/${bitmap_file})
    endif()
    if(NOT EXISTS ${bitmap_file})
      message(FATAL_ERROR "${resource_path}: bitmap ${bitmap_id}: no file ${bitmap_file}")
    endif()
    file(READ ${bitmap_file} bitmap_hex HEX)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bitmap_bytes "${bitmap_hex}")
    string(APPEND bitmap_code "const unsigned char bitmap_${bitmap_id}[] = {${bitmap_bytes}};\n")
    string(APPEND bitmap_code "const tlvr::gui_kit::Bitmap_Registration bitmap_${bitmap_id}_registration(${bitmap_id}, bitmap_${bitmap_id}, sizeof bitmap_${bitmap_id});\n")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${bitmap_file})
  endforeach()
  set(generated ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp)
  file(CONFIGURE OUTPUT ${generated} CONTENT
"// Generated from @resource_name@ by tlvr_gui_resources(); do not edit.
#include \"tlvr_gui_kit.h\"
namespace {
const tlvr::gui_kit::Resource_Registration program_resources(R\"tlvr_resource(@resource_text@)tlvr_resource\", \"@resource_name@\");
@bitmap_code@}
" @ONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${resource_path})
  target_sources(${target} PRIVATE ${generated})
endfunction()
