# Cross build with MinGW-w64: the real program, the Windows-side tests and the
# simulated shell used by end-to-end runs.
enable_language(RC)
set(VELTRANE_STATIC_LINK -static -static-libgcc -static-libstdc++ -Wl,--gc-sections)

# 32-bit Windows enters a window procedure, a hook or a timer with the stack
# aligned on 4 bytes only, and a function whose 16-byte values live on the
# stack would fault there. Every function of the x86 tree (the test program's
# too) realigns what it needs itself. Appended here, not in the toolchain
# file, so a tree configured before gets it as well.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  string(APPEND CMAKE_C_FLAGS " -mincoming-stack-boundary=2")
  string(APPEND CMAKE_CXX_FLAGS " -mincoming-stack-boundary=2")
  # Windows 8 requires SSE2. Computed there, not on the x87 unit with its
  # wider registers, the floats round as in the x64 program, which then
  # pushes the very same pictures.
  string(APPEND CMAKE_C_FLAGS " -msse2 -mfpmath=sse")
  string(APPEND CMAKE_CXX_FLAGS " -msse2 -mfpmath=sse")
endif()

# Each function and datum in its own section, so the linker drops what
# nothing calls (the static runtime brings much we never use).
string(APPEND CMAKE_C_FLAGS " -ffunction-sections -fdata-sections")
string(APPEND CMAKE_CXX_FLAGS " -ffunction-sections -fdata-sections")

# The window, its controls and the shell's settings run once per click: small
# code serves them better than fast code. Pictures (gfx, background) and the
# backend's copies of them keep the build's optimization.
foreach(layer veltrane_base veltrane_os veltrane_ui veltrane_shell veltrane_app)
  target_compile_options(${layer} PRIVATE -Os)
endforeach()

# GCC cannot align the stack to 32 bytes on Windows: any 256-bit value the
# AVX2 kernels spill is moved with unaligned instructions, at no cost.
target_compile_options(veltrane_gfx PRIVATE -Wa,-muse-unaligned-vector-move)

# The backend knows the layers below the boundary only; the program's
# entry point, outside it, joins it to the application.
veltrane_layer(veltrane_win32 PATHS platform/win32 SOURCES platform/win32/*.cpp
  EXCLUDE ".*/winmain\\.cpp$" LINKS veltrane_ui)
target_compile_definitions(veltrane_win32 PUBLIC UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX
                           _WIN32_WINNT=0x0602 WINVER=0x0602)
target_link_libraries(veltrane_win32 PUBLIC
  windowscodecs ole32 oleaut32 uuid comctl32 comdlg32 shell32 shlwapi gdi32 user32 advapi32 msimg32 uxtheme oleacc)

add_executable(veltrane WIN32 src/platform/win32/winmain.cpp src/platform/win32/res/veltrane.rc)
target_compile_options(veltrane PRIVATE ${VELTRANE_WARNINGS})
target_link_libraries(veltrane PRIVATE veltrane_portable veltrane_win32)
target_link_options(veltrane PRIVATE ${VELTRANE_STATIC_LINK} -municode)
# What we ship carries no symbols or debug sections (the static runtime brings
# its own); they stay beside the program in veltrane.debug, linked by name,
# for reading the addresses of a crash.
add_custom_command(TARGET veltrane POST_BUILD
  COMMAND ${CMAKE_OBJCOPY} --only-keep-debug veltrane.exe veltrane.debug
  COMMAND ${CMAKE_STRIP} --strip-all veltrane.exe
  COMMAND ${CMAKE_OBJCOPY} --add-gnu-debuglink=veltrane.debug veltrane.exe
  WORKING_DIRECTORY $<TARGET_FILE_DIR:veltrane>
  VERBATIM)
# A large picture needs room: on a 64-bit system the 32-bit program may use 4 GB, not 2.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  target_link_options(veltrane PRIVATE -Wl,--large-address-aware)
endif()

# GoogleTest from Debian's sources, built with this toolchain.
set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# The smooth stretch's kernels run here too, where they ship: on the x86 heap
# and stack, and on processors with fewer vector units than the build machine.
file(GLOB VELTRANE_WINTEST_SOURCES CONFIGURE_DEPENDS
  tests/contract/*.cpp tests/win32/*.cpp tests/unit/gfx_resample_test.cpp
  tests/unit/gfx_stretch_test.cpp tests/unit/gfx_backdrop_test.cpp tests/unit/utf16le_test.cpp)
add_executable(veltrane_wintests ${VELTRANE_WINTEST_SOURCES})
target_include_directories(veltrane_wintests PRIVATE tests)
target_compile_options(veltrane_wintests PRIVATE ${VELTRANE_WARNINGS})
target_link_libraries(veltrane_wintests PRIVATE veltrane_portable veltrane_win32 gtest gmock)
target_link_options(veltrane_wintests PRIVATE ${VELTRANE_STATIC_LINK})
# Reads the manifest of the program file built beside it.
add_dependencies(veltrane_wintests veltrane)

if(EXISTS ${CMAKE_SOURCE_DIR}/tools/CMakeLists.txt)
  add_subdirectory(tools)
endif()

# Drives the running program from another process in end-to-end runs.
add_executable(veltrane_probe tests/e2e/probe.cpp)
target_compile_options(veltrane_probe PRIVATE ${VELTRANE_WARNINGS})
target_compile_definitions(veltrane_probe PRIVATE UNICODE _UNICODE)
target_link_libraries(veltrane_probe PRIVATE user32 comctl32)
target_link_options(veltrane_probe PRIVATE ${VELTRANE_STATIC_LINK} -municode)

# Loading a large picture: our path against a bare system decode, under Wine.
add_executable(veltrane_loadbench bench/win32/load_bench.cpp)
target_compile_options(veltrane_loadbench PRIVATE ${VELTRANE_WARNINGS})
target_link_libraries(veltrane_loadbench PRIVATE veltrane_portable veltrane_win32 psapi)
target_link_options(veltrane_loadbench PRIVATE ${VELTRANE_STATIC_LINK})
target_include_directories(veltrane_loadbench PRIVATE ${CMAKE_SOURCE_DIR})

# The window's longest silence during a slideshow change, under Wine.
add_executable(veltrane_gapbench bench/win32/gap_bench.cpp)
target_compile_options(veltrane_gapbench PRIVATE ${VELTRANE_WARNINGS})
target_link_libraries(veltrane_gapbench PRIVATE veltrane_portable veltrane_win32)
target_link_options(veltrane_gapbench PRIVATE ${VELTRANE_STATIC_LINK})
target_include_directories(veltrane_gapbench PRIVATE ${CMAKE_SOURCE_DIR})

# The program's start to its window shown, against a bare window, under Wine.
add_executable(veltrane_barewindow WIN32 bench/win32/bare_window.cpp)
target_compile_definitions(veltrane_barewindow PRIVATE UNICODE _UNICODE)
target_compile_options(veltrane_barewindow PRIVATE ${VELTRANE_WARNINGS})
target_link_options(veltrane_barewindow PRIVATE ${VELTRANE_STATIC_LINK} -municode)
add_executable(veltrane_startupbench bench/win32/startup_bench.cpp)
target_compile_options(veltrane_startupbench PRIVATE ${VELTRANE_WARNINGS})
target_link_libraries(veltrane_startupbench PRIVATE veltrane_portable veltrane_win32)
target_link_options(veltrane_startupbench PRIVATE ${VELTRANE_STATIC_LINK} -municode)
target_include_directories(veltrane_startupbench PRIVATE ${CMAKE_SOURCE_DIR})
