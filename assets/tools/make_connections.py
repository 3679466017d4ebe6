#!/usr/bin/env python3
"""Writes the project's own sample connections.json into assets/extracted_data/.

The multiplayer menu offers the connections this table names: the TCP/IP connection under the key "tcp"
(the menu finds its name by a text scan: the quoted value after the key's colon) and the local network.

Run from anywhere: python3 assets/tools/make_connections.py
"""
import json
import os

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, "assets", "extracted_data")

connections = {
    "connections": {
        "tcp": "Internet TCP/IP",
        "lan": "Local Network",
    },
    "default_port": 27015,
}

os.makedirs(OUT, exist_ok=True)
with open(os.path.join(OUT, "connections.json"), "w", encoding="utf-8") as f:
    json.dump(connections, f, indent=2)
    f.write("\n")
print("connections.json: " + ", ".join(connections["connections"].values()))
