/*
 * Picks a role's attribute word from the current scheme, or from scheme 0 when the setting is out
 * of range.
 */
#include "tui/colour_schemes.h"

#include "base/settings.h"

int colour_of(ColourRole role) {
    int scheme = settings().colour_scheme;
    if (scheme < 0 || scheme >= int(colour_schemes.size())) scheme = 0;
    return colour_schemes[scheme][int(role)];
}
