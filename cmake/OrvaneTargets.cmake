# The few ways this project declares its targets, so that every library,
# program and test gets the same flags and the same boundaries.

# Warnings on every target of ours; ORVANE_WERROR turns them into errors.
# EXACT_FLOAT: the target computes results that must match the reference
# arithmetic bit for bit, so nothing may be contracted into fused
# operations or relaxed behind our back.
function(orvane_target_flags target)
  cmake_parse_arguments(ARG "EXACT_FLOAT" "" "" ${ARGN})
  target_compile_options(${target} PRIVATE -Wall -Wextra $<$<BOOL:${ORVANE_WERROR}>:-Werror>)
  if(ARG_EXACT_FLOAT)
    target_compile_options(${target} PRIVATE -ffp-contract=off -fno-fast-math)
  endif()
endfunction()

# orvane_add_library(<name> [EXACT_FLOAT] SOURCES <files> PUBLIC_HEADERS <headers>)
#
# A static library of the folder it is declared in. Its users reach only
# PUBLIC_HEADERS, as "<folder>/<header>": they are linked into an include
# tree of the library's own. The library's sources include their own headers
# by bare name. Tests and benchmarks that need the inside link <name>_internal,
# which adds the whole source tree.
function(orvane_add_library name)
  cmake_parse_arguments(ARG "EXACT_FLOAT" "" "SOURCES;PUBLIC_HEADERS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  set(root ${CMAKE_BINARY_DIR}/include/${name})
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root}/${folder})
  foreach(header IN LISTS ARG_PUBLIC_HEADERS)
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${header} ${root}/${folder}/${header} SYMBOLIC)
  endforeach()
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} PUBLIC ${root})
  add_library(${name}_internal INTERFACE)
  target_include_directories(${name}_internal INTERFACE ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name}_internal INTERFACE ${name})
  if(ARG_EXACT_FLOAT)
    orvane_target_flags(${name} EXACT_FLOAT)
  else()
    orvane_target_flags(${name})
  endif()
endfunction()

# orvane_add_test(<name> SOURCES <files> LIBRARIES <targets> LABELS <labels>
#                 [ENVIRONMENT <VAR=value>...] [QT])
#
# One test program, registered with CTest case by case. Every test process
# runs with a private XDG_RUNTIME_DIR of its own (tests/support/isolated-run),
# so message endpoints of test programs that run side by side never meet.
# QT: the cases need a QApplication and share a main() that makes one
# (offscreen unless QT_QPA_PLATFORM says otherwise).
function(orvane_add_test name)
  cmake_parse_arguments(ARG "QT" "" "SOURCES;LIBRARIES;LABELS;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_QT)
    target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} orvane_qt_test_main Qt6::Test)
  else()
    target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} orvane_test_main)
  endif()
  orvane_target_flags(${name})
  set_target_properties(${name} PROPERTIES
    CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/tests/support/isolated-run)
  # A case that hangs (a modal dialog nobody answers) fails after two minutes
  # instead of holding up the run.
  set(properties LABELS "${ARG_LABELS}" TIMEOUT 120)
  if(ARG_ENVIRONMENT)
    list(APPEND properties ENVIRONMENT "${ARG_ENVIRONMENT}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()
