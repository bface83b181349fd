/* The filter library: Orvane's own two post-filters on packed 24-bit
 * pixel buffers (rows top to bottom with no gap, pixels blue, green, red).
 * Both take nine arguments in a fixed order; the fifth is always twice the
 * width and carries no further meaning. Neither keeps a pointer after it
 * returns; every destination byte is written; the source buffer's content
 * afterwards is unspecified. Source and destination may be the same buffer.
 * Invalid sizes (not positive, over 2^24 on a side or over 2^28 pixels) or
 * null buffers: nothing is done. Both return 0 on success, -1 when they
 * refused their arguments, and -2 when they could not get scratch memory, in
 * which case the picture is copied to the destination unfiltered. */
#ifndef ORVANE_FILTERS_FILTER_LIBRARY_H
#define ORVANE_FILTERS_FILTER_LIBRARY_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Warp sharpening: soft edges are narrowed by pulling pixels towards them
 * along the gradient of a smoothed edge map, with bicubic sampling held to
 * the local range (no halos); a pixel only ever moves away from the mean of
 * its neighbours, so thin lines and dots keep their level. depth (0 .. 1024)
 * scales the displacement, up to 1.75 pixel; blur (0 .. 16) is the number of
 * smoothing passes over the edge map; bump (0 .. 1024) sets the edge map's
 * noise floor, bump / 16, below which gradients move nothing; cubic is the
 * bicubic interpolation parameter (-1 .. 0, usually -0.6). */
int32_t Effect_WarpSharp(int32_t width, int32_t height, const uint8_t* src, uint8_t* dst,
                         int32_t width2, int32_t depth, int32_t blur, int32_t bump, float cubic);

/* Masked sharpening: an unsharp mask (the detail between Gaussians of sigma
 * 0.7 and 1, amount up to strength) applied where the picture has detail
 * above its own grain, held to the range of each pixel's 5 x 5 neighbourhood
 * so that edges steepen without halos. The grain is measured on the picture
 * itself (its flattest areas); the mask rises smoothly from a few times that
 * floor, so grain and shading pass unchanged and the mask does not switch
 * between neighbouring pixels of an edge. threshold (0 .. 255) is the lowest
 * floor, threshold / 256 level, for pictures without grain. strength is
 * 0 .. 255. highq: the mask's window is the whole 5 x 5 square, otherwise
 * only its middle row and column. mask: the mask (white where it is full, on
 * black) is written instead of the picture. */
int32_t Effect_MSharpen(int32_t width, int32_t height, const uint8_t* src, uint8_t* dst,
                        int32_t width2, int32_t threshold, int32_t strength, int32_t highq,
                        int32_t mask);

#ifdef __cplusplus
}
#endif

#endif
