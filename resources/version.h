#pragma once
// The program's version, for the version block of Varnel.rc. Change it here only.

#define VARNEL_VERSION_NUMBERS 1, 0, 0, 0
#define VARNEL_VERSION_TEXT "1.0.0.0"
#define VARNEL_PRODUCT_NAME "Varnel"
#define VARNEL_PROGRAM_ID "org.varnel.Varnel"
