"""A desktop theme for the program: the dark colour scheme a KDE desktop
hands every Qt program through its kdeglobals file, and the measures a
person's eye takes of what is drawn with it."""
import os

# Breeze Dark's colours, as a KDE desktop writes them.
DARK_SCHEME = {
    "Colors:Window": {"BackgroundNormal": "32,35,38", "ForegroundNormal": "252,252,252"},
    "Colors:View": {"BackgroundNormal": "27,30,32", "ForegroundNormal": "252,252,252",
                    "ForegroundLink": "29,153,243", "ForegroundVisited": "155,89,182"},
    "Colors:Button": {"BackgroundNormal": "49,54,59", "ForegroundNormal": "252,252,252"},
    "Colors:Selection": {"BackgroundNormal": "61,174,233", "ForegroundNormal": "252,252,252"},
    "Colors:Tooltip": {"BackgroundNormal": "49,54,59", "ForegroundNormal": "252,252,252"},
}
# The palette's base (the view's background), 0xRRGGBB.
DARK_BASE = 0x1B1E20


def dark_desktop(root):
    """The environment of a program on a KDE desktop with the dark scheme:
    its own configuration folder, holding the scheme, under `root`."""
    config = os.path.join(root, "dark-config")
    os.makedirs(config, exist_ok=True)
    with open(os.path.join(config, "kdeglobals"), "w", encoding="utf-8") as file:
        for group, keys in DARK_SCHEME.items():
            file.write(f"[{group}]\n")
            file.writelines(f"{key}={value}\n" for key, value in keys.items())
            file.write("\n")
    return {"XDG_CONFIG_HOME": config, "XDG_CURRENT_DESKTOP": "KDE", "KDE_SESSION_VERSION": "5",
            "KDE_FULL_SESSION": "true"}


def luminance(rgb):
    """Relative luminance of an 0xRRGGBB colour, as WCAG 2 defines it."""
    def channel(value):
        c = value / 255.0
        return c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF
    return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b)


def contrast(a, b):
    """WCAG 2 contrast ratio of two colours, 1 to 21."""
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


def background(pixels):
    """The colour most of a picture shows: what its glyph stands on."""
    counts = {}
    for p in pixels:
        counts[p] = counts.get(p, 0) + 1
    return max(counts, key=counts.get)
