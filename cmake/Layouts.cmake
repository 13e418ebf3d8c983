# Embeds every layouts/*.layout file into a generated source, so the app needs no files beside it at run time.
file(GLOB ARTIST_LAYOUT_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/layouts/*.layout)
set(ARTIST_LAYOUTS_CPP ${PROJECT_BINARY_DIR}/generated/EmbeddedLayouts.cpp)
add_custom_command(
    OUTPUT ${ARTIST_LAYOUTS_CPP}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${ARTIST_LAYOUTS_CPP} -DLAYOUT_DIR=${PROJECT_SOURCE_DIR}/layouts
            -P ${PROJECT_SOURCE_DIR}/cmake/EmbedLayouts.cmake
    DEPENDS ${ARTIST_LAYOUT_FILES} ${PROJECT_SOURCE_DIR}/cmake/EmbedLayouts.cmake
    COMMENT "Embedding layouts")

# The album app module's layouts (layouts/album/), with the shared text styles and the player parts both
# bodies use (seek bar, volume knob, level meter). The list goes to the script joined by "|".
set(ARTIST_ALBUM_SHARED_LAYOUTS "")
foreach(shared Styles TrackScrubber ScrubKnob VolumeControl SliderKnob LevelMeter)
    list(APPEND ARTIST_ALBUM_SHARED_LAYOUTS ${PROJECT_SOURCE_DIR}/layouts/${shared}.layout)
endforeach()
string(REPLACE ";" "|" ARTIST_ALBUM_SHARED_LAYOUTS_ARG "${ARTIST_ALBUM_SHARED_LAYOUTS}")
file(GLOB ARTIST_ALBUM_LAYOUT_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/layouts/album/*.layout)
set(ARTIST_ALBUM_LAYOUTS_CPP ${PROJECT_BINARY_DIR}/generated/AlbumLayouts.cpp)
add_custom_command(
    OUTPUT ${ARTIST_ALBUM_LAYOUTS_CPP}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${ARTIST_ALBUM_LAYOUTS_CPP} -DLAYOUT_DIR=${PROJECT_SOURCE_DIR}/layouts/album
            -DFUNCTION=albumLayouts -DEXTRA_FILES=${ARTIST_ALBUM_SHARED_LAYOUTS_ARG}
            -P ${PROJECT_SOURCE_DIR}/cmake/EmbedLayouts.cmake
    DEPENDS ${ARTIST_ALBUM_LAYOUT_FILES} ${ARTIST_ALBUM_SHARED_LAYOUTS}
            ${PROJECT_SOURCE_DIR}/cmake/EmbedLayouts.cmake
    COMMENT "Embedding the album app's layouts"
    VERBATIM)
