#!/usr/bin/python3
# Reads one message with Python's standard email package, an independent MIME reader, and prints
# what a recipient gets, a line each: decoded Subject, From and To, the text part (its charset,
# transfer encoding and text as JSON strings), each attachment's name, type and bytes (hex), and
# every defect the reader found.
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
]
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
for d in message.defects:
    print("defect", type(d).__name__)
