# tlvr_gui_resources(<target> <resource file>): compiles a program's plain-text
# resource file into the program. The text becomes a C++ raw string that
# registers itself with the kit at start; editing the file re-runs CMake.
function(tlvr_gui_resources target resource_file)
  get_filename_component(resource_path ${resource_file} ABSOLUTE)
  file(READ ${resource_path} resource_text)
  string(FIND "${resource_text}" ")tlvr_resource\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${resource_path}: the text )tlvr_resource\" may not appear in a resource file")
  endif()
  get_filename_component(resource_name ${resource_path} NAME)
  set(generated ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp)
  file(CONFIGURE OUTPUT ${generated} CONTENT
"// Generated from @resource_name@ by tlvr_gui_resources(); do not edit.
#include \"tlvr_gui_kit.h\"
namespace {
const tlvr::gui_kit::Resource_Registration program_resources(R\"tlvr_resource(@resource_text@)tlvr_resource\", \"@resource_name@\");
}
" @ONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${resource_path})
  target_sources(${target} PRIVATE ${generated})
endfunction()
