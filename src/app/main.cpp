/*
 * Starts the Qt artist app and returns its exit code.
 */
#include "qt/app/ArtistAppRunner.h"

int main(int argc, char** argv) {
    return qtplatform::runArtistApp(argc, argv);
}
