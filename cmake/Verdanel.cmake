include(GoogleTest)

# Precompiled Qt headers shared by every target of the project.
set(VERDANEL_PCH_CORE <QtCore/QString> <QtCore/QStringList> <QtCore/QList> <QtCore/QHash>
    <QtCore/QDateTime> <QtCore/QJsonObject> <QtCore/QJsonArray> <QtCore/QJsonValue>
    <QtCore/QObject> <optional> <vector> <functional> <memory>)
set(VERDANEL_PCH_GUI ${VERDANEL_PCH_CORE} <QtGui/QPainter> <QtGui/QColor> <QtGui/QFont>
    <QtWidgets/QWidget>)

# verdanel_library(<name> [GUI] DIRS <folders relative to this CMakeLists> LINKS <targets>)
# One static library from the .cpp/.h files directly inside each listed folder.
function(verdanel_library name)
  cmake_parse_arguments(A "GUI" "" "DIRS;LINKS" ${ARGN})
  if(NOT A_DIRS)
    set(A_DIRS .)
  endif()
  set(srcs)
  foreach(d IN LISTS A_DIRS)
    file(GLOB s CONFIGURE_DEPENDS
         ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.h
         ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.qrc)
    list(APPEND srcs ${s})
  endforeach()
  list(FILTER srcs INCLUDE REGEX "\\.(cpp|qrc)$")
  if(NOT srcs)
    # A folder without sources yet: an interface target, so dependents link already.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${A_LINKS})
    return()
  endif()
  # The headers of the library's own folders only: a library built from a subfolder (DIRS dialogs)
  # must not run moc on its parent's headers too, or both libraries define their meta-objects.
  set(hdrs)
  foreach(d IN LISTS A_DIRS)
    file(GLOB h CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.h)
    list(APPEND hdrs ${h})
  endforeach()
  add_library(${name} STATIC ${srcs} ${hdrs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${A_LINKS})
  if(A_GUI)
    target_precompile_headers(${name} PRIVATE ${VERDANEL_PCH_GUI})
  else()
    target_precompile_headers(${name} PRIVATE ${VERDANEL_PCH_CORE})
  endif()
endfunction()

# verdanel_test_suite(<layer> [GUI] LINKS <targets>)
# One test executable per layer from every .cpp below the calling folder; each test case is
# its own ctest test, labelled with the layer, run with the test environment.
function(verdanel_test_suite layer)
  cmake_parse_arguments(A "GUI" "" "LINKS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER srcs INCLUDE REGEX "\\.cpp$")
  if(NOT srcs)
    return()
  endif()
  set(exe verdanel_${layer}_tests)
  add_executable(${exe} ${srcs})
  if(A_GUI)
    target_link_libraries(${exe} PRIVATE verdanel_test_main_gui)
    target_precompile_headers(${exe} PRIVATE ${VERDANEL_PCH_GUI} <gtest/gtest.h> <gmock/gmock.h>)
  else()
    target_link_libraries(${exe} PRIVATE verdanel_test_main)
    target_precompile_headers(${exe} PRIVATE ${VERDANEL_PCH_CORE} <gtest/gtest.h> <gmock/gmock.h>)
  endif()
  target_link_libraries(${exe} PRIVATE ${A_LINKS} verdanel_test_support GTest::gmock GTest::gtest)
  target_include_directories(${exe} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  # Test discovery splits list-valued properties, so only TZ travels through ENVIRONMENT; the test
  # mains set the rest themselves (offscreen platform, reduced motion) and the source folder is a
  # compile definition.
  target_compile_definitions(${exe} PRIVATE VERDANEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${exe}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${layer}
               ENVIRONMENT TZ=Europe/Madrid
               TIMEOUT 120)
endfunction()

# verdanel_benchmark(<name> SOURCES ... LINKS ...): a Google Benchmark executable, run by
# ctest only with the bench label (outside the default test run).
function(verdanel_benchmark name)
  cmake_parse_arguments(A "" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LINKS} benchmark::benchmark)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/bench)
  add_test(NAME ${name} COMMAND ${name} --benchmark_counters_tabular=true)
  set_tests_properties(${name} PROPERTIES LABELS bench ENVIRONMENT "TZ=Europe/Madrid;QT_QPA_PLATFORM=offscreen" TIMEOUT 1800)
endfunction()
