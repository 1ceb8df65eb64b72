// The interference tape's colour space: OpenCV's 8-bit RGB <-> YCrCb in
// 14-bit fixed point, on whole numbers 0..255.
ivec3 grVhsYcc(ivec3 c) {
    int y = (4899 * c.r + 9617 * c.g + 1868 * c.b + 8192) >> 14;
    int cr = ((c.r - y) * 11682 + (128 << 14) + 8192) >> 14;
    int cb = ((c.b - y) * 9241 + (128 << 14) + 8192) >> 14;
    return clamp(ivec3(y, cr, cb), 0, 255);
}
ivec3 grVhsRgb(int y, int cr, int cb) {
    int c = cr - 128, d = cb - 128;
    return clamp(ivec3(y + ((22987 * c + 8192) >> 14), y + ((-5636 * d - 11698 * c + 8192) >> 14),
                       y + ((29049 * d + 8192) >> 14)), 0, 255);
}
