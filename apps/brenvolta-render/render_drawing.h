#pragma once
#include <cairo.h>

#include <string>

// What the drawing renderer borrows from the metafile renderer beside it.
struct DrawingHelpers {
  bool (*write_answer)(cairo_surface_t* surface);  // the answer, where the job wants it
  // A metafile (EMF or WMF) drawn at Width x Height pixels, as PNG bytes in Out.
  bool (*metafile_png)(std::string& data, bool emf, int width, int height, std::string& out);
};

// Draws a drawing's scene to fill Width x Height pixels and writes it as the answer. Member
// pictures that are metafiles are drawn first, each at about its size in the picture.
bool RenderDrawing(std::string& data, int width, int height, const DrawingHelpers& helpers);
