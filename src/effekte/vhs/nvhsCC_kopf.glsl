// Camcorder: the Gaussian weight of tap i.
float nvhsCC_g(int i, float sigma) { return exp(-float(i * i) / (2.0 * sigma * sigma)); }
