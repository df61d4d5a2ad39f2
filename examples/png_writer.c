/*
 * Builds a complete PNG in memory and then writes it to disk in one pass. writePng first copies
 * the pixels into filtered rows, then wraps those rows in a zlib stream of stored blocks ended by
 * a checksum. Only after that does it open the output and emit the signature and three chunks
 * through writeChunk. Multi-byte PNG numbers and the Adler-32 go through putBE32, because both
 * formats want the high byte first, while the stored-block lengths are written low byte first.
 */
#include "png_writer.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Works on the raw CRC register, so calls can be chained over several buffers; the caller supplies
   the initial all-ones value and does the final inversion. */
static uint32_t crc32Update(uint32_t crc, const unsigned char* data, size_t size) {
    static uint32_t table[256];
    /* Entry 0 of a finished table is 0 as well, so entry 1 is the one that shows whether the table
       has been built. */
    if (!table[1]) {
        for (uint32_t n = 0; n < 256; n++) {
            uint32_t c = n;
            for (int k = 0; k < 8; k++) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
    }
    for (size_t i = 0; i < size; i++) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

static void putBE32(unsigned char* out, uint32_t value) {
    out[0] = (unsigned char)(value >> 24);
    out[1] = (unsigned char)(value >> 16);
    out[2] = (unsigned char)(value >> 8);
    out[3] = (unsigned char)value;
}

/* A chunk: length, type, data, then the CRC of type and data. */
static int writeChunk(FILE* file, const char* type, const unsigned char* data, size_t size) {
    unsigned char header[8], trailer[4];
    putBE32(header, (uint32_t)size);
    memcpy(header + 4, type, 4);
    uint32_t crc = crc32Update(0xFFFFFFFFu, header + 4, 4);
    /* For IEND, data is NULL and size is 0: the CRC then covers the type alone, and the fwrite
       below returns 0, which equals size. */
    crc = crc32Update(crc, data, size) ^ 0xFFFFFFFFu;
    putBE32(trailer, crc);
    return fwrite(header, 1, 8, file) == 8 && fwrite(data, 1, size, file) == size &&
           fwrite(trailer, 1, 4, file) == 4;
}

int writePng(const char* path, const unsigned char* rows, int width, int height) {
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const size_t rowSize = (size_t)width * 3 + 1; /* filter byte, then the pixels */
    const size_t rawSize = rowSize * (size_t)height;
    /* The last block takes the remainder and may be empty. A 320x240 image has 240 rows of 961
       bytes, 230640 in all, giving 4 blocks: three of 65535 and one of 34035. */
    const size_t blockCount = rawSize / 65535 + 1;
    /* zlib header, per block 5 bytes of header, the data, the Adler-32 checksum. */
    const size_t zSize = 2 + blockCount * 5 + rawSize + 4;
    unsigned char* raw = malloc(rawSize);
    unsigned char* z = malloc(zSize);
    if (!raw || !z) {
        free(raw);
        free(z);
        return 0;
    }
    for (int y = 0; y < height; y++) {
        raw[y * rowSize] = 0; /* no filter */
        memcpy(raw + y * rowSize + 1, rows + (size_t)y * width * 3, (size_t)width * 3);
    }

    size_t at = 0;
    z[at++] = 0x78; /* deflate, 32 KiB window */
    /* The two header bytes read as one big-endian number must be a multiple of 31: 0x7801 is
       30721, or 31 * 991. */
    z[at++] = 0x01;
    for (size_t done = 0, block = 0; block < blockCount; block++) {
        const size_t length = rawSize - done < 65535 ? rawSize - done : 65535;
        z[at++] = block + 1 == blockCount ? 1 : 0; /* final flag, type "stored" */
        z[at++] = (unsigned char)length;
        z[at++] = (unsigned char)(length >> 8);
        /* A stored block repeats its length in inverted form, which lets a decoder detect a
           damaged header. */
        z[at++] = (unsigned char)~length;
        z[at++] = (unsigned char)(~length >> 8);
        memcpy(z + at, raw + done, length);
        at += length;
        done += length;
    }
    /* Adler-32 covers the uncompressed bytes, filter bytes included. Both sums stay below 65521,
       so each fits its 16-bit half. */
    uint32_t a = 1, b = 0;
    for (size_t i = 0; i < rawSize; i++) {
        a = (a + raw[i]) % 65521;
        b = (b + a) % 65521;
    }
    putBE32(z + at, (b << 16) | a);
    at += 4;

    unsigned char ihdr[13];
    putBE32(ihdr, (uint32_t)width);
    putBE32(ihdr + 4, (uint32_t)height);
    ihdr[8] = 8;  /* bits per channel */
    ihdr[9] = 2;  /* RGB */
    ihdr[10] = 0; /* deflate */
    ihdr[11] = 0; /* adaptive filtering */
    ihdr[12] = 0; /* no interlace */

    FILE* file = fopen(path, "wb");
    int ok = file && fwrite(signature, 1, 8, file) == 8 && writeChunk(file, "IHDR", ihdr, 13) &&
             writeChunk(file, "IDAT", z, at) && writeChunk(file, "IEND", NULL, 0);
    /* Buffered data may reach the disk only at fclose, so a failure here also counts as a failed
       write. */
    if (file && fclose(file) != 0) ok = 0;
    free(raw);
    free(z);
    return ok;
}
