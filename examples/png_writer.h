/* Writes an RGB image as a PNG file, with no library: the pixel data goes into "stored"
 * (uncompressed) deflate blocks, which every PNG reader accepts. */
#ifndef TOVU_EXAMPLE_PNG_WRITER_H
#define TOVU_EXAMPLE_PNG_WRITER_H

/* rows: height rows of width * 3 bytes, top row first. Returns 1 on success. */
int writePng(const char* path, const unsigned char* rows, int width, int height);

#endif
