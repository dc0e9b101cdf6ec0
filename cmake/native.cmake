# Native Linux build: the headless backend, the unit tests, the benchmarks.
find_package(GTest REQUIRED)
enable_testing()

# The simulated desktop plays the shell's part too, by the shell's contract.
veltrane_layer(veltrane_headless PATHS platform/headless SOURCES platform/headless/*.cpp
  LINKS veltrane_ui veltrane_shell)
# The simulated loader reads the manifest the program carries.
target_compile_definitions(veltrane_headless PRIVATE
  VELTRANE_PROGRAM_MANIFEST="${CMAKE_SOURCE_DIR}/src/platform/win32/res/veltrane.manifest")
# The simulation decodes pictures with Debian's maintained libraries.
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(GIF REQUIRED)
find_package(TIFF REQUIRED)
target_link_libraries(veltrane_headless PRIVATE PNG::PNG JPEG::JPEG GIF::GIF TIFF::TIFF)

# tests/contract runs on both backends; tests/unit and tests/native only here.
file(GLOB VELTRANE_TEST_SOURCES CONFIGURE_DEPENDS
  tests/unit/*.cpp tests/contract/*.cpp tests/native/*.cpp tests/explore/*.cpp)
add_executable(veltrane_tests ${VELTRANE_TEST_SOURCES})
target_include_directories(veltrane_tests PRIVATE tests)
# The decoder tests read the fuzz targets' seed files.
target_compile_definitions(veltrane_tests PRIVATE VELTRANE_FUZZ_CORPUS="${CMAKE_SOURCE_DIR}/fuzz/corpus")
target_compile_options(veltrane_tests PRIVATE ${VELTRANE_WARNINGS})
target_link_libraries(veltrane_tests PRIVATE veltrane_portable veltrane_headless GTest::gtest_main GTest::gmock)
# The explorer's random sequences and their shrinking (tests/explore).
find_package(rapidcheck REQUIRED)
target_link_libraries(veltrane_tests PRIVATE rapidcheck_gtest)
include(GoogleTest)
gtest_discover_tests(veltrane_tests DISCOVERY_TIMEOUT 60)

if(VELTRANE_BENCHMARKS AND NOT VELTRANE_SANITIZE)
  find_package(benchmark REQUIRED)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
  file(GLOB VELTRANE_BENCH_SOURCES CONFIGURE_DEPENDS bench/*.cpp)
  if(VELTRANE_BENCH_SOURCES)
    add_executable(veltrane_bench ${VELTRANE_BENCH_SOURCES})
    target_compile_options(veltrane_bench PRIVATE ${VELTRANE_WARNINGS})
    target_link_libraries(veltrane_bench PRIVATE veltrane_portable veltrane_headless benchmark::benchmark PkgConfig::PIXMAN)
  endif()
endif()

# One libFuzzer program per fuzz/*.cpp, named fuzz_<file name>.
if(VELTRANE_FUZZ)
  file(GLOB VELTRANE_FUZZ_SOURCES CONFIGURE_DEPENDS fuzz/*.cpp)
  foreach(src ${VELTRANE_FUZZ_SOURCES})
    get_filename_component(name ${src} NAME_WE)
    add_executable(fuzz_${name} ${src})
    target_compile_options(fuzz_${name} PRIVATE ${VELTRANE_WARNINGS})
    target_include_directories(fuzz_${name} PRIVATE tests)
    target_link_libraries(fuzz_${name} PRIVATE veltrane_portable veltrane_headless)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  endforeach()
endif()
