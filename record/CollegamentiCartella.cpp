#include "record/CollegamentiCartella.h"

void CollegaCartellaClinica()
{
}
