#!/usr/bin/python3
# Reads one message with Python's standard email package, an independent MIME reader, and prints
# what a recipient gets, a line each: decoded Subject, From and To, the text part (its charset,
# transfer encoding and text as JSON strings), each attachment's name, type and bytes (hex), each
# enclosed message (message/rfc822 part: its place among the top-level parts, every header field's
# name and raw value, and its body, the bytes as hex), and every defect the reader found.
import email
import email.policy
import json
import sys

raw = open(sys.argv[1], "rb").read()
message = email.message_from_bytes(raw, policy=email.policy.default)
body = message.get_body(preferencelist=("plain",))
attachments = [
    {"name": part.get_filename(), "type": part.get_content_type(), "hex": part.get_payload(decode=True).hex()}
    for part in message.iter_attachments()
    if part.get_content_type() != "message/rfc822"
]
top = list(message.iter_parts()) if message.is_multipart() else []
enclosed = [(top.index(part) if part in top else -1, part.get_payload()[0])
            for part in message.iter_attachments() if part.get_content_type() == "message/rfc822"]
raw = lambda text: text.encode("utf-8", "surrogateescape").hex()
q = lambda value: json.dumps(value, ensure_ascii=False)
print("subject", q(str(message["Subject"])))
print("from", q(str(message["From"])))
print("to", q(str(message["To"])))
if body is not None:
    print("charset", q(body.get_content_charset()))
    print("cte", q(body.get("Content-Transfer-Encoding", "")))
    print("text", q(body.get_content()))
for a in attachments:
    print("attachment", q(a["name"]), a["type"], a["hex"])
for place, inner in enclosed:
    print("enclosed-at", place)
    for name, value in inner.raw_items():
        print("enclosed-header", name, raw(value))
    print("enclosed-body", inner.get_payload(decode=True).hex())
for d in message.defects:
    print("defect", type(d).__name__)
