#!/usr/bin/python3
"""Splits each line of stdin with jieba's own dictionary and model, nothing added: the reference
the root words' measurements compare with. Prints the pieces of each line separated by tabs."""
import logging
import sys

import jieba

jieba.setLogLevel(logging.WARNING)
for line in sys.stdin:
    text = line.rstrip("\n")
    print("\t".join(jieba.cut(text, HMM=True)))
