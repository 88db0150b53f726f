/* Declares env_expand, which writes src expanded into dst, at most dstlen bytes with its
   terminator. */
void env_expand(const char* src, char* dst, int dstlen);
