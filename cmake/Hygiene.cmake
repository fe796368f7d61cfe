# One interface target carries the language standard, the warnings and the
# Qt strictness defines, so every target of ours is built the same way.
add_library(kalvora_hygiene INTERFACE)
target_compile_features(kalvora_hygiene INTERFACE cxx_std_20)
target_compile_options(kalvora_hygiene INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual
  -Wmissing-declarations)
target_compile_definitions(kalvora_hygiene INTERFACE
  QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)
if(KALVORA_WERROR)
  target_compile_options(kalvora_hygiene INTERFACE -Werror)
endif()
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
# Plain C++20, not the GNU dialect: nothing of ours needs its extensions.
set(CMAKE_CXX_EXTENSIONS OFF)

if(KALVORA_ASAN)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(KALVORA_FUZZ)
  # The libraries get the fuzzer's coverage hooks; only the fuzz targets
  # link its driver (fuzz/CMakeLists.txt).
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(KALVORA_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
