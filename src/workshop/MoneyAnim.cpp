#include "workshop/MoneyAnim.h"
