"""An ID3v2.3/2.4 tag at the front of a file, read by hand (a reader of
its own, not the program's library): its size and its text frames."""
import codecs

TEXT_ENCODINGS = {0: "latin-1", 1: "utf-16", 2: "utf-16-be", 3: "utf-8"}


class Tag:
    def __init__(self, version, size, texts, encodings):
        self.version = version    # major version: 3 for ID3v2.3
        self.size = size          # bytes from the file's start to the audio
        self.texts = texts        # frame id -> text
        self.encodings = encodings  # frame id -> encoding byte


def _syncsafe(four):
    return (four[0] << 21) | (four[1] << 14) | (four[2] << 7) | four[3]


def read(data):
    """The tag at the front of `data`, or None."""
    if len(data) < 10 or data[:3] != b"ID3":
        return None
    version, flags = data[3], data[5]
    size = 10 + _syncsafe(data[6:10]) + (10 if flags & 0x10 else 0)
    texts, encodings = {}, {}
    at = 10
    while at + 10 <= min(size, len(data)) and data[at] != 0:
        frame_id = data[at:at + 4].decode("latin-1")
        raw = data[at + 4:at + 8]
        length = _syncsafe(raw) if version == 4 else int.from_bytes(raw, "big")
        body = data[at + 10:at + 10 + length]
        if frame_id.startswith("T") and body:
            encodings[frame_id] = body[0]
            text = body[1:]
            if body[0] == 1 and not text.startswith((codecs.BOM_UTF16_LE, codecs.BOM_UTF16_BE)):
                raise ValueError(f"{frame_id}: UTF-16 text without its byte-order mark")
            texts[frame_id] = text.decode(TEXT_ENCODINGS[body[0]]).rstrip("\0")
        at += 10 + length
    return Tag(version, size, texts, encodings)
