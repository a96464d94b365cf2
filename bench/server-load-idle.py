#!/usr/bin/env python3
"""Holds IDLE kept-alive TLS connections open to a server, each after one request, then times
SAMPLES new clients (TLS handshake and one GET each) and prints their 50th and 99th percentiles
in milliseconds and the resident memory the server processes PIDS (comma-separated) grew by per
idle connection, in KiB: "p50 p99 kib". The idle connections come from FROM (default 127.0.0.1);
those the server closes are let go. Loopback only; every connection is closed at the end.

Usage: server-load-idle.py PORT CA_FILE PATH IDLE SAMPLES PIDS [FROM]
"""
import asyncio
import ssl
import sys
import time


async def request(reader, writer, path):
    writer.write(f"GET {path} HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n".encode())
    await writer.drain()
    head = await reader.readuntil(b"\r\n\r\n")
    status = int(head[9:12])
    length = 0
    for line in head.split(b"\r\n"):
        if line.lower().startswith(b"content-length:"):
            length = int(line.split(b":", 1)[1])
    await reader.readexactly(length)
    if status != 200:
        raise RuntimeError(f"GET {path} answered {status}")


def resident_kib(pids):
    total = 0
    for pid in pids:
        with open(f"/proc/{pid}/status") as status:
            total += next(int(line.split()[1]) for line in status if line.startswith("VmRSS:"))
    return total


async def main():
    port, ca_file, path, idle, samples = int(sys.argv[1]), sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5])
    pids = sys.argv[6].split(",")
    source = sys.argv[7] if len(sys.argv) > 7 else "127.0.0.1"
    context = ssl.create_default_context(cafile=ca_file)
    # One connection first, so that what every connection shares (the TLS context's caches, the
    # threads' buffers) is counted before.
    reader, writer = await asyncio.open_connection("127.0.0.1", port, ssl=context)
    await request(reader, writer, path)
    writer.close()
    before = resident_kib(pids)
    held = []
    for start in range(0, idle, 100):
        batch = await asyncio.gather(*(asyncio.open_connection("127.0.0.1", port, ssl=context, local_addr=(source, 0))
                                       for _ in range(min(100, idle - start))), return_exceptions=True)
        batch = [made for made in batch if not isinstance(made, BaseException)]
        answered = await asyncio.gather(*(request(reader, writer, path) for reader, writer in batch),
                                        return_exceptions=True)
        held.extend(made for made, failure in zip(batch, answered) if failure is None)
    await asyncio.sleep(0.5)
    per_idle = (resident_kib(pids) - before) / max(len(held), 1)
    times = []
    for _ in range(samples):
        began = time.perf_counter()
        reader, writer = await asyncio.open_connection("127.0.0.1", port, ssl=context)
        await request(reader, writer, path)
        times.append((time.perf_counter() - began) * 1000)
        writer.close()
    for _, writer in held:
        writer.close()
    times.sort()
    print(f"{times[len(times) // 2]:.1f} {times[min(len(times) - 1, int(len(times) * 0.99))]:.1f} {per_idle:.1f}")


asyncio.run(main())
