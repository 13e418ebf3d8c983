# Embeds every layouts/*.layout file into a generated source, so the app needs no files beside it at run time.
file(GLOB ARTIST_LAYOUT_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/layouts/*.layout)
set(ARTIST_LAYOUTS_CPP ${PROJECT_BINARY_DIR}/generated/EmbeddedLayouts.cpp)
add_custom_command(
    OUTPUT ${ARTIST_LAYOUTS_CPP}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${ARTIST_LAYOUTS_CPP} -DLAYOUT_DIR=${PROJECT_SOURCE_DIR}/layouts
            -P ${PROJECT_SOURCE_DIR}/cmake/EmbedLayouts.cmake
    DEPENDS ${ARTIST_LAYOUT_FILES} ${PROJECT_SOURCE_DIR}/cmake/EmbedLayouts.cmake
    COMMENT "Embedding layouts")

# The album app module's layouts (layouts/album/), with the shared text styles.
file(GLOB ARTIST_ALBUM_LAYOUT_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/layouts/album/*.layout)
set(ARTIST_ALBUM_LAYOUTS_CPP ${PROJECT_BINARY_DIR}/generated/AlbumLayouts.cpp)
add_custom_command(
    OUTPUT ${ARTIST_ALBUM_LAYOUTS_CPP}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${ARTIST_ALBUM_LAYOUTS_CPP} -DLAYOUT_DIR=${PROJECT_SOURCE_DIR}/layouts/album
            -DFUNCTION=albumLayouts -DEXTRA_FILES=${PROJECT_SOURCE_DIR}/layouts/Styles.layout
            -P ${PROJECT_SOURCE_DIR}/cmake/EmbedLayouts.cmake
    DEPENDS ${ARTIST_ALBUM_LAYOUT_FILES} ${PROJECT_SOURCE_DIR}/layouts/Styles.layout
            ${PROJECT_SOURCE_DIR}/cmake/EmbedLayouts.cmake
    COMMENT "Embedding the album app's layouts")
