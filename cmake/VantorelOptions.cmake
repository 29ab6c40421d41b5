# One interface target carries the language level, the warnings and the
# sanitizer flags, so every layer is built alike.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()

option(VANTOREL_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

add_library(vantorel_options INTERFACE)
target_compile_options(vantorel_options INTERFACE -Wall -Wextra)
if(VANTOREL_SANITIZE)
  target_compile_options(vantorel_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(vantorel_options INTERFACE -fsanitize=address,undefined)
endif()
# A fuzzing build: coverage for libFuzzer and both sanitizers on every layer
# (the harnesses link the fuzzer driver themselves, fuzz/CMakeLists.txt).
if(VANTOREL_BUILD_FUZZ)
  target_compile_options(vantorel_options INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(vantorel_options INTERFACE -fsanitize=address,undefined)
endif()
