# The project's warning set and the sanitizer build, applied through one interface target.
add_library(artist_warnings INTERFACE)
target_compile_options(artist_warnings INTERFACE
    -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual
    $<$<BOOL:${ARTIST_WERROR}>:-Werror>)

if(ARTIST_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# Adds a library of the project's own code with the warning set: static unless SHARED is given.
function(artist_library name)
    cmake_parse_arguments(ARG "SHARED" "" "SOURCES;DEPENDS" ${ARGN})
    if(ARG_SHARED)
        add_library(${name} SHARED ${ARG_SOURCES})
    else()
        add_library(${name} STATIC ${ARG_SOURCES})
    endif()
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_BINARY_DIR}/generated)
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS} PRIVATE artist_warnings)
endfunction()
