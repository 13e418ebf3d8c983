#pragma once

#include <string>
#include <vector>

namespace demohosts {

// The sample pictures, drawn by ffmpeg's own filters (gradients, boxes, text in the DejaVu fonts) so they
// read as real content at the sizes the app's frames show them: covers with their title and artist, photos
// with a caption, products with their price, adverts sized for their slots, the flyer and the info pictures.
// Each function gives the lavfi source graph of one picture; texts are the catalogue's own.
namespace design {

std::string cover(int size, const std::string& colour, const std::string& title, const std::string& artist);
std::string backCover(int size, const std::string& colour, const std::string& title,
                      const std::vector<std::string>& songs);
std::string photo(int width, int height, const std::string& colour, const std::string& caption,
                  const std::string& detail);
std::string product(int width, int height, const std::string& colour, const std::string& name,
                    const std::string& detail);
std::string banner(int width, int height, const std::string& colour, const std::string& headline,
                   const std::string& action);
// A full-width advert: `margin` units of the app's background on the left, for a slot that starts a
// little left of the screen's edge.
std::string poster(int width, int height, int margin, const std::string& colour, const std::string& headline,
                   const std::string& line, const std::string& action);
std::string flyer(int width, int height, const std::string& title, const std::string& when);
std::string card(int width, int height, const std::string& colour, const std::string& title,
                 const std::vector<std::string>& lines);

// A text as drawtext takes it inside a quoted filter option.
std::string quoted(const std::string& text);

} // namespace design
} // namespace demohosts
