[playlist]
File2=b
