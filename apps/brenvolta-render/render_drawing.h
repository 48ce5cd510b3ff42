#pragma once
#include <cairo.h>

#include <string>

// Draws a drawing's scene to fill Width x Height pixels and writes it with WritePng.
bool RenderDrawing(const std::string& data, int width, int height, bool (*write_png)(cairo_surface_t*));
