#pragma once
// Numbers in the program's texts: printf and strtod write and read a decimal
// point whatever the user's locale.

// Sets LC_NUMERIC to "C". Call right after the application object exists:
// Qt takes the C library's locale from the environment, and under a German
// locale printf and strtod would use a decimal comma in messages, logs and
// parsed values. The program's main and the test mains call it.
void zahlenformatFestlegen();
