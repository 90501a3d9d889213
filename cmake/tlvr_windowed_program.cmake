# tlvr_windowed_program(<program>
#     CORE <library> SOURCES <unit>...     the program's own units, as a static library
#     [INCLUDE_DIRS <folder>...]           its public include path (default: the current folder)
#     [LINKS <target>...]                  what the core links besides the library, the kit and
#                                          the kit's message boxes
#     [MAIN <unit>]                        the program's main (default main.cpp)
#     [OUTPUT_NAME <name>]                 the executable's name when it is not <program>
#     [LINK_FIRST <target>...]             linked by the program and its tests before the core,
#                                          where the core supplies bodies of their routines
#     [RESOURCES <file>]                   the resource file (default <program>.tres)
#     [TESTS <name>]                       the test program (default <program>_tests)
#     [TEST_PATTERNS <glob>...]            its test units (default tests/test_*.cpp)
#     [TEST_SOURCES <unit>...]             its main and support units
#     [TEST_INCLUDE_DIRS <folder>...] [TEST_LINKS <target>...] [TEST_DEFINITIONS <definition>...]
#     [TEST_DEPENDS <target>...])          programs the tests start
#
# A windowed program of the suite: the core library <CORE> of its own units
# (linked by the program, its tests and its benchmarks) over the library, the
# GUI kit and the kit's message boxes; the program from its main with its
# resource file compiled in; and, when the test patterns find units, the test
# program run through the kit's test driver with the program's resources, the
# library's test support on its include path, the program built before it,
# and its cases found by CTest and run headless (QT_QPA_PLATFORM=offscreen)
# in the current build folder. Programs add their own extra targets after it.
function(tlvr_windowed_program program)
  cmake_parse_arguments(PARSE_ARGV 1 arg ""
                        "CORE;MAIN;OUTPUT_NAME;RESOURCES;TESTS"
                        "SOURCES;INCLUDE_DIRS;LINKS;LINK_FIRST;TEST_PATTERNS;TEST_SOURCES;TEST_INCLUDE_DIRS;TEST_LINKS;TEST_DEFINITIONS;TEST_DEPENDS")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "tlvr_windowed_program(${program}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT arg_CORE OR NOT arg_SOURCES)
    message(FATAL_ERROR "tlvr_windowed_program(${program}): CORE and SOURCES are required")
  endif()
  if(NOT arg_MAIN)
    set(arg_MAIN main.cpp)
  endif()
  if(NOT arg_RESOURCES)
    set(arg_RESOURCES ${CMAKE_CURRENT_SOURCE_DIR}/${program}.tres)
  endif()
  if(NOT arg_INCLUDE_DIRS)
    set(arg_INCLUDE_DIRS ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  if(NOT arg_TESTS)
    set(arg_TESTS ${program}_tests)
  endif()
  if(NOT arg_TEST_PATTERNS)
    set(arg_TEST_PATTERNS tests/test_*.cpp)
  endif()

  add_library(${arg_CORE} STATIC ${arg_SOURCES})
  target_include_directories(${arg_CORE} PUBLIC ${arg_INCLUDE_DIRS})
  target_link_libraries(${arg_CORE} PUBLIC tlvr tlvr_gui_kit tlvr_gui_messages ${arg_LINKS})

  add_executable(${program} ${arg_MAIN})
  if(arg_OUTPUT_NAME)
    set_target_properties(${program} PROPERTIES OUTPUT_NAME ${arg_OUTPUT_NAME})
  endif()
  tlvr_gui_resources(${program} ${arg_RESOURCES})
  target_link_libraries(${program} PRIVATE ${arg_LINK_FIRST} ${arg_CORE})

  # The fuzzing build makes the fuzz targets only, from a part of the tree:
  # the test programs, which start partner programs that build leaves out,
  # are not declared there.
  if(TLVR_FUZZ)
    return()
  endif()
  list(TRANSFORM arg_TEST_PATTERNS PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE patterns)
  file(GLOB tests CONFIGURE_DEPENDS ${patterns})
  if(NOT tests)
    return()
  endif()
  add_executable(${arg_TESTS} ${tests} ${arg_TEST_SOURCES})
  tlvr_gui_resources(${arg_TESTS} ${arg_RESOURCES})
  target_include_directories(${arg_TESTS} PRIVATE ${arg_TEST_INCLUDE_DIRS} ${PROJECT_SOURCE_DIR}/library/test_support)
  target_link_libraries(${arg_TESTS} PRIVATE ${arg_LINK_FIRST} ${arg_CORE} tlvr_gui_test_driver ${arg_TEST_LINKS}
                        GTest::gtest)
  if(arg_TEST_DEFINITIONS)
    target_compile_definitions(${arg_TESTS} PRIVATE ${arg_TEST_DEFINITIONS})
  endif()
  add_dependencies(${arg_TESTS} ${program} ${arg_TEST_DEPENDS})
  gtest_discover_tests(${arg_TESTS} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
                       PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen
                       DISCOVERY_TIMEOUT 60)
endfunction()
