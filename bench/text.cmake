# The references call FreeType and HarfBuzz themselves.
target_link_libraries(bench-text PRIVATE HarfBuzz::HarfBuzz Freetype::Freetype)
